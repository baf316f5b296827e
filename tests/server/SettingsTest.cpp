/*
 * Pins down what the settings reader accepts, what it fills in by itself and how it words its
 * refusals. Most tests hand a piece of TOML text to ParseSettings, check whether it gave a value
 * or an error, and then compare single fields or the message. One test loads the repository's own
 * file instead, so an edit to that file can fail here. No server is started.
 */
#include <gtest/gtest.h>

#include "server/Settings.h"
#include "tests/server/ServerFixture.h"

namespace server {
namespace {

TEST(SettingsTest, RepositoryFileHoldsTheLocalDefaults) {
    Settings s = test::RepositorySettings();
    EXPECT_EQ(s.bind, "127.0.0.1");
    EXPECT_EQ(s.port, 9933);
    EXPECT_EQ(s.httpPort, 9980);
    EXPECT_EQ(s.markerKey, "mk");
    EXPECT_EQ(s.markerValue, "ludo-local");
    EXPECT_FALSE(s.realMoney);
    // Money is held in paise, so 10000 is 100 rupees.
    EXPECT_EQ(s.startingBalancePaise, 10000);
    EXPECT_EQ(s.otpMaxTries, 5);
    for (int m = 0; m < kTableModeCount; ++m) {
        EXPECT_FALSE(s.tables[m].empty()) << TableModeName(static_cast<TableMode>(m));
    }
    // ASSERT, because the lines below index into the list and must not run on a shorter one.
    ASSERT_EQ(s.zones.size(), 2u);
    EXPECT_EQ(s.zones[0].name, "vizuzerad");
    EXPECT_EQ(s.zones[1].name, "BasicExamples");
    EXPECT_FALSE(s.zones[1].commands);
    EXPECT_EQ(s.unknownKeys, std::vector<std::string>{}) << "every key of the repository's file is read";
}

// An unknown key is no error: the text still parses and the good port beside the misspelt one is
// read. An unknown section is listed once under its own name, and a key inside an array carries
// its index. The comparison depends on order, and "shop" is expected before the zone's key
// although it comes later in the text.
TEST(SettingsTest, UnknownKeysAreListedWithTheirFullNames) {
    auto s = ParseSettings(R"(
colour = "red"
[server]
prot = 9000
port = 9001
[http.pages]
anything = "a page"
[[zones]]
name = "vizuzerad"
group = ["default"]
[shop]
open = true
[game]
whatever = 1
)");
    ASSERT_TRUE(s) << s.Error();
    EXPECT_EQ(s->port, 9001);
    // [game] belongs to the game settings' own reader; pages are free-form.
    EXPECT_EQ(s->unknownKeys, (std::vector<std::string>{"colour", "server.prot", "shop", "zones[0].group"}));
}

TEST(SettingsTest, EmptyTextGivesTheBuiltInDefaultsWithoutAMarker) {
    auto s = ParseSettings("");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->port, 9933);
    EXPECT_TRUE(s->markerValue.empty()) << "the marker is a deployment setting, not a literal";
    EXPECT_EQ(s->zones.size(), 2u);
}

TEST(SettingsTest, WrongValuesAreReportedWithTheirKey) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Messages are compared whole, so rewording one in the reader means changing it here. In the
    // last case the timeout must be at least 2 x 5000 = 10000, and 8000 falls short.
    const std::vector<Case> cases = {
        {"[server]\nport = \"9933\"", "server.port: must be an integer"},
        {"[server]\nport = 70000", "server.port: must be between 0 and 65535"},
        {"[economy]\nmode = \"gold\"", "economy.mode: must be \"play\" or \"real\""},
        {"[tables]\nclassic = [{ boot = 1.0, totalPlayer = 3 }]", "tables.classic[0].totalPlayer: must be 2 or 4"},
        {"[tables]\nquick = [{ commission = 1.0 }]", "tables.quick[0].boot: is required"},
        {"[[zones]]\ncommands = true", "zones[0].name: is required"},
        {"[login]\nmarker_value = 5", "login.marker_value: must be a string"},
        {"[cluster]\nbridge_keepalive_milliseconds = 5000\nbridge_timeout_milliseconds = 8000",
         "cluster.bridge_timeout_milliseconds: must be at least twice bridge_keepalive_milliseconds"},
    };
    for (const Case& c : cases) {
        auto s = ParseSettings(c.text);
        ASSERT_FALSE(s) << c.text;
        EXPECT_EQ(s.Error(), c.error) << c.text;
    }
    // The bracket is never closed, so this fails as TOML before any key is looked at. Only the
    // start of the message, with its line number, is compared.
    auto broken = ParseSettings("[server\nport = 1");
    ASSERT_FALSE(broken);
    EXPECT_TRUE(broken.Error().starts_with("line 1")) << broken.Error();
}

// The values differ from the defaults checked at the end, such as 15 against 60 seconds and 45
// against 30 minutes, so a key that was silently ignored would show.
TEST(SettlementSettingsTest, PaymentKeyAndReferralSettingsAreReadAndChecked) {
    auto settings = ParseSettings(R"(
[server]
key_file = "/srv/ludo/ludo.key"
[payment]
notifications = false
notify_url = "http://10.0.0.2:9980/pg/notify"
notify_secret = "s3cret"
reconcile_seconds = 15
order_expiry_minutes = 45
[referral]
joiner_bonus = 500
window_days = 3
)");
    ASSERT_TRUE(settings) << settings.Error();
    EXPECT_EQ(settings->keyFile, "/srv/ludo/ludo.key");
    EXPECT_FALSE(settings->paymentNotifications);
    EXPECT_EQ(settings->notifyUrl, "http://10.0.0.2:9980/pg/notify");
    EXPECT_EQ(settings->notifySecret, "s3cret");
    EXPECT_EQ(settings->reconcileSeconds, 15);
    EXPECT_EQ(settings->orderExpiryMinutes, 45);
    EXPECT_EQ(settings->joinerBonusPaise, 500);
    EXPECT_EQ(settings->referralWindowDays, 3);
    const Settings defaults;
    EXPECT_TRUE(defaults.paymentNotifications);
    EXPECT_EQ(defaults.reconcileSeconds, 60);
    EXPECT_EQ(defaults.orderExpiryMinutes, 30);
    // Zero minutes is refused, not taken as "no expiry".
    EXPECT_FALSE(ParseSettings("[payment]\norder_expiry_minutes = 0\n").HasValue());
}

}  // namespace
}  // namespace server
