/*
 * Settles what the client starts with: its command line, data folder, settings file and device id.
 * The first tests call the parsing and lookup functions directly, using temporary folders and
 * environment variables that are put back afterwards. The last group runs the real program to its
 * end and judges it by exit status and printed text. Both halves rely on the same split between
 * success and a usage error, which ParseOptions reports through its code argument and the program
 * through its exit status.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app/Options.h"
#include "common/ludo/Version.h"
#include "tests/support/DriverClient.h"
#include "util/Settings.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using drivertest::TempDir;

TEST(ParseHostPortTest, AcceptsHostAndPortOnly) {
    struct Case {
        std::string text;
        bool ok;
        std::string host;
        int port;
    };
    // Valid ports run from 1 to 65535, and the cases include both ends and the first value beyond
    // each. The twenty-digit port does not fit in 64 bits, so it has to be refused rather than
    // wrapped into range.
    const Case cases[] = {
        {"127.0.0.1:9933", true, "127.0.0.1", 9933},
        {"game.example:1", true, "game.example", 1},
        {"localhost:65535", true, "localhost", 65535},
        {"localhost:65536", false, "", 0},
        {"localhost:0", false, "", 0},
        {"localhost:", false, "", 0},
        {":9933", false, "", 0},
        {"localhost", false, "", 0},
        {"localhost:99x", false, "", 0},
        {"localhost:-1", false, "", 0},
        {"localhost:99999999999999999999", false, "", 0},
    };
    for (const auto& c : cases) {
        // The starting text is a marker: after a refusal the host must still hold it, so a
        // caller's earlier value survives bad input.
        std::string host = "unchanged", error;
        int port = -7;
        EXPECT_EQ(ParseHostPort(c.text, host, port, &error), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(port, c.port);
        } else {
            EXPECT_FALSE(error.empty()) << c.text;
            EXPECT_EQ(host, "unchanged") << c.text;
        }
    }
}

TEST(ParseOptionsTest, ReadsEveryOption) {
    const char* argv[] = {"ludo",     "--headless", "--drive",  "--data-dir",   "/tmp/d",      "--device-id", "dev-1",
                          "--config", "my.toml",    "--server", "example:1234", "--log-level", "debug"};
    Options o;
    // Starts as a value the test does not expect, so the check below shows that ParseOptions set
    // it.
    int code = -1;
    ASSERT_TRUE(ParseOptions(static_cast<int>(std::size(argv)), argv, o, &code));
    EXPECT_EQ(code, kExitOk);
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.drive);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.deviceId, "dev-1");
    EXPECT_EQ(o.configPath, "my.toml");
    // Kept apart from the path itself, and false when no --config was passed, as the next test
    // shows.
    EXPECT_TRUE(o.configGiven);
    EXPECT_EQ(o.server, "example:1234");
    EXPECT_EQ(o.logLevel, "debug");
}

TEST(ParseOptionsTest, DefaultsLeaveFieldsEmpty) {
    const char* argv[] = {"ludo"};
    Options o;
    int code = -1;
    ASSERT_TRUE(ParseOptions(1, argv, o, &code));
    EXPECT_FALSE(o.headless);
    EXPECT_FALSE(o.drive);
    EXPECT_FALSE(o.configGiven);
    EXPECT_TRUE(o.dataDir.empty());
    EXPECT_TRUE(o.server.empty());
    // Of the fields checked here, this is the only one whose default is neither empty nor off.
    EXPECT_EQ(o.logLevel, "info");
}

TEST(ParseOptionsTest, VersionPrintsTheProgramsVersionAndStops) {
    const char* argv[] = {"ludo", "--version"};
    Options o;
    int code = -1;
    // Capturing has to start before the call, and GetCapturedStdout both ends it and returns the
    // text.
    testing::internal::CaptureStdout();
    // False means that the program should stop here, not that something failed. The status code
    // tells the two apart: kExitOk for a version request, kExitUsage for the errors in the next
    // test.
    EXPECT_FALSE(ParseOptions(2, argv, o, &code));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("ludo ") + ludo::kVersion + "\n");
    EXPECT_EQ(code, kExitOk);
}

TEST(ParseOptionsTest, ErrorsStopWithTheUsageStatus) {
    // In order: an unknown option, an option without its value, a server without a port, a word
    // that is no option, and a log level outside the known ones.
    const std::vector<std::vector<const char*>> bad = {
        {"ludo", "--no-such-option"},    {"ludo", "--data-dir"}, {"ludo", "--server", "nohostport"}, {"ludo", "stray"},
        {"ludo", "--log-level", "loud"},
    };
    for (const auto& argv : bad) {
        Options o;
        int code = -1;
        // Each list holds at least two entries, so argv[1] exists for the failure message.
        EXPECT_FALSE(ParseOptions(static_cast<int>(argv.size()), argv.data(), o, &code)) << argv[1];
        EXPECT_EQ(code, kExitUsage) << argv[1];
    }
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
  public:
    // The old value is copied because the pointer from getenv may not outlive the setenv below. A
    // null value means that the variable is to be unset.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Puts back the old value, or unsets the variable if it had none. Nested objects unwind in
    // reverse order, so an inner change to HOME gives way to the outer one.
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass string
    // literals.
    const char* name_;
    // Empty optional means the variable was not set, which is different from being set to an empty
    // string.
    std::optional<std::string> old_;
};

TEST(DefaultDataDirTest, FollowsXdgDataHomeThenHome) {
    ScopedEnv home("HOME", "/home/u");
    {
        ScopedEnv env("XDG_DATA_HOME", "/home/u/.data");
        EXPECT_EQ(DefaultDataDir(), "/home/u/.data/ludo");
    }
    // The cast gives the list one element type, since a bare nullptr and string literals would not
    // deduce to the same one.
    for (const char* unset : {static_cast<const char*>(nullptr), "", "relative/data"}) {
        // Unset, empty and relative values are ignored, as the XDG rules say.
        ScopedEnv env("XDG_DATA_HOME", unset);
        EXPECT_EQ(DefaultDataDir(), "/home/u/.local/share/ludo") << (unset ? unset : "(unset)");
    }
    {
        ScopedEnv noHome("HOME", nullptr);
        ScopedEnv env("XDG_DATA_HOME", nullptr);
        // With neither variable to build on, the result is empty rather than a path relative to
        // the working folder.
        EXPECT_EQ(DefaultDataDir(), "");
    }
}

TEST(FindDefaultConfigTest, PrefersTheSourceTreeThenTheUsersThenTheInstalledSettings) {
    TempDir tree, user, installed, other, empty;
    fs::create_directories(tree.File("config"));
    fs::create_directories(tree.File("build"));
    // The temporary stream creates an empty file and closes it at the end of the statement. The
    // search looks only at whether the file is there.
    std::ofstream(tree.File("config/ludo.toml")) << "";
    std::ofstream(user.File("ludo.toml")) << "";
    std::ofstream(installed.File("ludo.toml")) << "";

    // The program's folder is passed with a trailing slash. From "build/" the search reaches the
    // "config" folder beside it, and the expected path has no "build/.." left in it.
    const std::string treeProgram = tree.File("build") + "/";
    const std::string bin = empty.File("bin") + "/";
    EXPECT_EQ(FindDefaultConfig({treeProgram, user.path(), {installed.path()}}), tree.File("config/ludo.toml"));
    EXPECT_EQ(FindDefaultConfig({bin, user.path(), {installed.path()}}), user.File("ludo.toml"));
    // The installed folders are tried in order, and one without the file is passed over.
    EXPECT_EQ(FindDefaultConfig({bin, empty.path(), {other.path(), installed.path()}}), installed.File("ludo.toml"));
    // Empty program and user folders are skipped, so the search still reaches the installed ones.
    EXPECT_EQ(FindDefaultConfig({"", "", {installed.path()}}), installed.File("ludo.toml"));
    EXPECT_EQ(FindDefaultConfig({bin, empty.path(), {other.path()}}), "");
}

TEST(DeviceIdTest, IsMadeOnceAndKept) {
    TempDir dir;
    std::string error;
    const std::string id = LoadOrCreateDeviceId(dir.path(), &error);
    ASSERT_EQ(id.size(), 32u) << error;
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(LoadOrCreateDeviceId(dir.path(), &error), id);

    TempDir other;
    // Another folder gets another id, so the id belongs to the data folder and not to the machine.
    EXPECT_NE(LoadOrCreateDeviceId(other.path(), &error), id);
    // A folder that does not exist is not created: the id comes back empty and the error says why.
    EXPECT_EQ(LoadOrCreateDeviceId(dir.File("missing/folder"), &error), "");
    EXPECT_FALSE(error.empty());
}

// The binary's own handling of options and settings files.
class LudoExitTest : public ::testing::Test {
  protected:
    // Adds the shared options after the test's own. The data folder lies inside the temporary one,
    // so a run leaves the user's real data alone.
    int Run(std::vector<std::string> args) {
        args.insert(args.end(), {"--headless", "--drive", "--data-dir", dir_.File("data")});
        return drivertest::RunToExit(LUDO_CLIENT_PATH, args, dir_.File("output.txt"));
    }
    std::string Output() const { return drivertest::ReadFile(dir_.File("output.txt")); }
    TempDir dir_;
};

TEST_F(LudoExitTest, HelpExitsWithZero) {
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_NE(Output().find("--data-dir"), std::string::npos);
}

TEST_F(LudoExitTest, MissingSettingsFileIsAnError) {
    const std::string missing = dir_.File("nowhere.toml");
    // A file named by the user has to exist; the client does not fall back to its default search.
    EXPECT_EQ(Run({"--config", missing}), kExitUsage);
    EXPECT_NE(Output().find(missing), std::string::npos) << Output();
    EXPECT_NE(Output().find("does not exist"), std::string::npos) << Output();
}

TEST_F(LudoExitTest, BadSettingsNameFileAndLine) {
    struct Case {
        std::string text;
        std::string where;
    };
    const Case cases[] = {
        {"[server]\nhost = \"h\"\nport = = 3\n", ":3:"},
        {"[server]\n\nport = \"9933\"\n", ":3:"},
        {"# settings\n[device]\nintegrity = \"maybe\"\n", ":3:"},
    };
    for (const auto& c : cases) {
        const std::string file = dir_.File("bad.toml");
        // The stream truncates the file and closes it within this statement, so each run reads
        // only its own case.
        std::ofstream(file) << c.text;
        EXPECT_EQ(Run({"--config", file}), kExitUsage) << c.text;
        EXPECT_NE(Output().find(file + c.where), std::string::npos) << Output();
    }
}

TEST_F(LudoExitTest, BadServerOptionIsAUsageError) {
    EXPECT_EQ(Run({"--server", "nohost"}), kExitUsage);
    EXPECT_NE(Output().find("HOST:PORT"), std::string::npos) << Output();
}

TEST_F(LudoExitTest, RunsWithAGivenSettingsFile) {
    const std::string file = dir_.File("custom.toml");
    std::ofstream(file) << "[app]\nversion = \"2.5.0\"\n";
    EXPECT_EQ(Run({"--config", file}), 0);  // the input is empty: the app quits at once
    EXPECT_NE(Output().find("(app version 2.5.0)"), std::string::npos) << Output();
}

}  // namespace
}  // namespace app
