/*
 * Exercises how settings are read from TOML text or a file, and the settings object shared by the
 * whole process. Each parse writes into a Settings object that already holds values, so the tests
 * check both which fields change and which survive. The caller also passes a source name, and
 * errors are expected to carry it with a line number or to name the offending key. The last test
 * replaces the shared object and puts defaults back.
 */
#include <gtest/gtest.h>

#include "util/Settings.h"

namespace app {
namespace {

TEST(SettingsTest, DefaultsPointAtTheLocalServer) {
    const Settings s;
    EXPECT_EQ(s.serverHost, "127.0.0.1");
    EXPECT_EQ(s.serverPort, 9933);
    EXPECT_EQ(s.probeUrl, "http://127.0.0.1:9980/health");
    EXPECT_EQ(s.webHost, "http://127.0.0.1:9980");
    EXPECT_EQ(s.loginMarkerKey, "mk");
    EXPECT_EQ(s.loginMarkerValue, "ludo-local");
    EXPECT_EQ(s.testPhoneNumber, "");
    // Compared with the constant instead of a literal, so raising the version needs no edit here.
    EXPECT_EQ(s.version, ludo::kVersion);
    EXPECT_FALSE(s.integrityCheckFails);
}

TEST(SettingsTest, ReadsEveryKey) {
    // The hosts, port, marker and integrity values all differ from the defaults pinned above, so a
    // key the parser skipped would fail here and not pass by accident.
    const char* text = R"(
[server]
host = "game.example"
port = 4000
fallbacks = ["node2.example:4001", "10.0.0.3:4002"]
[web]
probe_url = "https://probe.example/ok"
host = "https://web.example"
[links]
terms = "t"
privacy = "p"
about = "a"
website = "w"
video_channel = "v"
support_whatsapp = "911234567890"
support_email = "help@example"
[login]
marker_key = "k"
marker_value = "v1"
test_phone = "9999999999"
[app]
version = "3.1.4"
[device]
integrity = "fail"
)";
    Settings s;
    std::string error;
    ASSERT_TRUE(ParseSettings(text, "t.toml", s, &error)) << error;
    EXPECT_EQ(s.serverHost, "game.example");
    EXPECT_EQ(s.serverPort, 4000);
    // Each text is split into a host and an integer port, and list order is kept:
    // "node2.example:4001" becomes {"node2.example", 4001} and stays first.
    EXPECT_EQ(s.serverFallbacks,
              (std::vector<std::pair<std::string, int>>{{"node2.example", 4001}, {"10.0.0.3", 4002}}));
    EXPECT_EQ(s.probeUrl, "https://probe.example/ok");
    EXPECT_EQ(s.webHost, "https://web.example");
    EXPECT_EQ(s.links.terms, "t");
    EXPECT_EQ(s.links.privacy, "p");
    EXPECT_EQ(s.links.about, "a");
    EXPECT_EQ(s.links.website, "w");
    EXPECT_EQ(s.links.videoChannel, "v");
    EXPECT_EQ(s.links.supportWhatsApp, "911234567890");
    EXPECT_EQ(s.links.supportEmail, "help@example");
    EXPECT_EQ(s.loginMarkerKey, "k");
    EXPECT_EQ(s.loginMarkerValue, "v1");
    EXPECT_EQ(s.testPhoneNumber, "9999999999");
    EXPECT_EQ(s.version, "3.1.4");
    // The file holds a word while the field is a bool: "fail" gives true.
    EXPECT_TRUE(s.integrityCheckFails);
}

TEST(SettingsTest, MissingKeysKeepTheirValuesAndUnknownOnesAreIgnored) {
    Settings s;
    // The text below has no [app] table, so 9.9 survives only if the parser fills the object it is
    // given and does not start again from defaults.
    s.version = "9.9";
    std::string error;
    // Covers an unknown key in a known table and a wholly unknown table. Port 1 is also the lowest
    // value accepted.
    ASSERT_TRUE(ParseSettings("[server]\nport = 1\nfuture = true\n[payments]\nmode = \"x\"\n", "t.toml", s, &error))
        << error;
    EXPECT_EQ(s.serverPort, 1);
    EXPECT_EQ(s.serverHost, "127.0.0.1");
    EXPECT_EQ(s.version, "9.9");
}

TEST(SettingsTest, ErrorsNameTheSourceLineAndKey) {
    struct Case {
        std::string text;
        std::string expected;  // a part of the error
    };
    const Case cases[] = {
        {"[server\nport = 1\n", "t.toml:1:"},
        {"[server]\nport = \"9933\"\n", "t.toml:2:"},
        {"[server]\n\n\nport = 70000\n", "t.toml:4:"},
        {"[server]\nport = 0\n", "'server.port' must be between 1 and 65535"},
        {"[server]\nhost = 5\n", "'server.host' must be a string"},
        {"[device]\nintegrity = true\n", "'device.integrity' must be \"pass\" or \"fail\""},
        {"[device]\nintegrity = \"off\"\n", "t.toml:2:"},
        {"server = 1\n", "'server' must be a table"},
        {"[links]\nterms = [\"a\"]\n", "'links.terms' must be a string"},
        {"[server]\nfallbacks = \"a:1\"\n", "'server.fallbacks' must be a list of \"HOST:PORT\" texts"},
        {"[server]\nfallbacks = [\"node2\"]\n", "is not of the form HOST:PORT"},
        {"[server]\nfallbacks = [\"node2:0\"]\n", "is not a port number"},
        {"[app]\nversion = \"1\"\nversion = \"2\"\n", "t.toml:3:"},
    };
    for (const auto& c : cases) {
        Settings s;
        const Settings before = s;
        std::string error;
        EXPECT_FALSE(ParseSettings(c.text, "t.toml", s, &error)) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << " -> " << error;
        EXPECT_EQ(s.serverPort, before.serverPort) << "a failed parse changes nothing";
    }
}

TEST(SettingsTest, LoadsTheRepositoryFile) {
    Settings s;
    // Starting from a port that is not the default proves that the file was read and sets it. The
    // other fields start at their defaults, so their checks catch a file that disagrees with the
    // code.
    s.serverPort = 1;
    std::string error;
    ASSERT_TRUE(LoadSettingsFile(std::string(LUDO_SOURCE_DIR) + "/config/ludo.toml", s, &error)) << error;
    const Settings defaults;
    EXPECT_EQ(s.serverPort, defaults.serverPort);
    EXPECT_EQ(s.loginMarkerKey, defaults.loginMarkerKey);
    EXPECT_EQ(s.loginMarkerValue, defaults.loginMarkerValue);
    EXPECT_EQ(s.probeUrl, defaults.probeUrl);
}

TEST(SettingsTest, AMissingFileIsAnError) {
    Settings s;
    std::string error;
    EXPECT_FALSE(LoadSettingsFile("/nonexistent/ludo.toml", s, &error));
    EXPECT_NE(error.find("/nonexistent/ludo.toml"), std::string::npos);
}

TEST(SettingsTest, CurrentIsProcessWide) {
    Settings s;
    s.testPhoneNumber = "5550001111";
    Settings::SetCurrent(s);
    EXPECT_EQ(Settings::Current().testPhoneNumber, "5550001111");
    // The current settings outlive this test, so without this reset later tests in the same
    // process would see the phone number.
    Settings::SetCurrent(Settings{});
    EXPECT_EQ(Settings::Current().testPhoneNumber, "");
}

}  // namespace
}  // namespace app
