/*
 * Reads the command line and finds the defaults for what it leaves open: the data folder, the
 * settings file and the device id. Parsing fills in no folder or file defaults; a string left
 * empty means "not given", and the caller is expected to ask the other functions for a value. The
 * device id is the one thing written to disk, and its folder must already exist, because opening
 * the file does not create it.
 */
#include "app/Options.h"

#include <CLI/CLI.hpp>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "common/ludo/Crypto.h"
#include "common/ludo/Version.h"
#include "platform/engine/Paths.h"
#include "util/Settings.h"

namespace app {
namespace fs = std::filesystem;

// Each option is bound to a field of `out`, so parsing writes there directly and options not given
// keep the defaults of the struct. After a failure `out` may be partly filled.
bool ParseOptions(int argc, const char* const* argv, Options& out, int* exitCode) {
    CLI::App cli{"ludo: the Ludo game client", "ludo"};
    cli.add_flag("--headless", out.headless, "No window; frames still run and screenshots still work");
    cli.add_flag("--drive", out.drive,
                 "Automation interface: JSON requests on standard input, one JSON answer per line on "
                 "standard output");
    cli.set_version_flag("--version", std::string("ludo ") + ludo::kVersion);
    cli.add_option("--data-dir", out.dataDir,
                   "Persistent data folder (default: $XDG_DATA_HOME/ludo, or ~/.local/share/ludo)");
    cli.add_option("--device-id", out.deviceId, "Device id (default: one generated once and kept in the data folder)");
    auto* config = cli.add_option("--config", out.configPath,
                                  "Settings file (default: $XDG_CONFIG_HOME/ludo/ludo.toml, else the installed one)");
    cli.add_option("--server", out.server, "Game server HOST:PORT, overriding the settings");
    cli.add_option("--scene", out.scene, "First scene to load instead of the start scene (tests and tools)");
    cli.add_option("--room", out.room, "Game room for a game scene started with --scene (tests and tools)");
    cli.add_option("--log-level", out.logLevel, "Lowest level of the lines written to standard error")
        ->check(CLI::IsMember({"debug", "info", "warning", "error"}));
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 also throws for --help and --version; `exit` prints the text and returns 0 for
        // those. Its various error codes are all turned into kExitUsage.
        const int code = cli.exit(e);
        if (exitCode) *exitCode = code == 0 ? kExitOk : kExitUsage;
        return false;
    }
    // Recorded now because `configPath` may be filled with a default later, and then the path
    // alone no longer tells whether the user chose it.
    out.configGiven = config->count() > 0;
    // Parsed just to report a bad address early; host and port are dropped and `server` keeps the
    // original string.
    if (!out.server.empty()) {
        std::string host, why;
        int port = 0;
        if (!ParseHostPort(out.server, host, port, &why)) {
            std::cerr << "ludo: --server: " << why << "\n";
            if (exitCode) *exitCode = kExitUsage;
            return false;
        }
    }
    if (exitCode) *exitCode = kExitOk;
    return true;
}

std::string DefaultDataDir() { return engine::paths::UserDataDir("ludo"); }

ConfigPlaces DefaultConfigPlaces() {
    return ConfigPlaces{engine::paths::ProgramDir(), engine::paths::UserConfigDir("ludo"),
                        engine::paths::InstalledDataDirs("ludo")};
}

std::string FindDefaultConfig(const ConfigPlaces& places) {
    // The error-code overloads make a path that cannot be examined count as absent instead of
    // throwing, so the search moves on.
    std::error_code ec;
    if (!places.programDir.empty()) {
        // A client built in a source tree (build/ludo) uses that tree's settings.
        const fs::path relative = fs::path("config") / "ludo.toml";
        fs::path dir = fs::path(places.programDir);
        // A trailing slash would use up one of the four levels: the parent of "/src/build/" is
        // "/src/build", the same folder.
        if (!dir.has_filename()) dir = dir.parent_path();
        // Tries the program's folder and up to three above it: from /src/build/bin that is
        // /src/build/bin, /src/build, /src and /. The root is its own parent, which ends the climb
        // early.
        for (int depth = 0; depth < 4 && !dir.empty(); ++depth) {
            if (fs::is_regular_file(dir / relative, ec)) return (dir / relative).string();
            if (dir == dir.parent_path()) break;
            dir = dir.parent_path();
        }
    }
    if (!places.userConfigDir.empty()) {
        const fs::path user = fs::path(places.userConfigDir) / "ludo.toml";
        if (fs::is_regular_file(user, ec)) return user.string();
    }
    for (const std::string& dir : places.installedDirs) {
        const fs::path installed = fs::path(dir) / "ludo.toml";
        if (fs::is_regular_file(installed, ec)) return installed.string();
    }
    return "";
}

std::string LoadOrCreateDeviceId(const std::string& dataDir, std::string* error) {
    const fs::path file = fs::path(dataDir) / "device-id";
    {
        std::ifstream in(file);
        std::string id;
        // The first line is used as it stands, without a format check; a missing file or an empty
        // first line leads to a new id.
        if (in && std::getline(in, id) && !id.empty()) return id;
    }
    std::array<uint8_t, 16> bytes{};
    ludo::crypto::RandomBytes(bytes);
    const std::string id = ludo::crypto::ToHex(bytes);
    std::ofstream out(file, std::ios::trunc);
    out << id << "\n";
    // Closing flushes the buffer, so a failed write, such as on a full disk, shows in the stream
    // state before it is tested. An id that was not stored is not returned, as it would change on
    // the next start.
    out.close();
    if (!out) {
        if (error) *error = "cannot write the device id to " + file.string();
        return "";
    }
    return id;
}

}  // namespace app
