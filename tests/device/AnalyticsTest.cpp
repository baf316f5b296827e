/*
 * Sends design events through Analytics and reads them back, once as raw lines of analytics.jsonl
 * and otherwise through ReadEvents. The file lies in the persistent data folder, which the fixture
 * replaces for each test, so every test starts with no events. The initialized flag is static and
 * does not follow the folder.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "TempDataFolder.h"
#include "platform/device/Analytics.h"

namespace {

using device::Analytics;

class AnalyticsTest : public ::testing::Test {
  protected:
    devicetest::TempDataFolder data;
};

TEST_F(AnalyticsTest, EachEventIsOneJsonLine) {
    Analytics::NewDesignEvent("Dice Number", 6, {{"name", "asha"}, {"room", "r12"}});
    Analytics::NewDesignEvent("Token Move", 3, {{"turn Counter", 7}, {"name", "asha"}});

    std::ifstream in(data.path() + "/analytics.jsonl");
    std::string first, second, third;
    ASSERT_TRUE(std::getline(in, first));
    ASSERT_TRUE(std::getline(in, second));
    // A failed third read proves that two events give exactly two lines, with no blank one between
    // or after them.
    EXPECT_FALSE(std::getline(in, third));
    // Both sides are parsed before comparing, so the order of keys in the file does not matter.
    EXPECT_EQ(nlohmann::json::parse(first),
              nlohmann::json::parse(R"({"name":"Dice Number","value":6,"fields":{"name":"asha","room":"r12"}})"));
    EXPECT_EQ(nlohmann::json::parse(second),
              nlohmann::json::parse(R"({"name":"Token Move","value":3,"fields":{"name":"asha","turn Counter":7}})"));
}

TEST_F(AnalyticsTest, ReadEventsGivesBackWhatWasSentAndSkipsBrokenLines) {
    // The trailing space belongs to the name and must come back untrimmed.
    Analytics::NewDesignEvent("Winner ", 0, {{"Winner Name", "ravi"}});
    { std::ofstream(Analytics::FilePath(), std::ios::app) << "not json\n{\"value\":1}\n"; }
    Analytics::NewDesignEvent("Waiting", 12.5);

    // The file now has four lines. One is not JSON and one is JSON without a name; both are passed
    // over and the events around them survive.
    const auto events = Analytics::ReadEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "Winner ");
    EXPECT_EQ(events[0].value, 0);
    ASSERT_EQ(events[0].fields.count("Winner Name"), 1u);
    EXPECT_EQ(events[0].fields.at("Winner Name").text(), "ravi");
    EXPECT_EQ(events[1].name, "Waiting");
    EXPECT_DOUBLE_EQ(events[1].value, 12.5);
    EXPECT_TRUE(events[1].fields.empty());
}

TEST_F(AnalyticsTest, InvalidTextInAFieldDoesNotLoseTheEvent) {
    // The byte 0xff never occurs in valid UTF-8, and nlohmann's dump throws on such text by
    // default. Only the event's survival is checked, not what the field's text turns into.
    Analytics::NewDesignEvent("Turn", 0, {{"Turn Player", std::string("bad\xff name")}});
    const auto events = Analytics::ReadEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "Turn");
}

TEST_F(AnalyticsTest, StartAndEndOfUse) {
    // Ending before any start is allowed, and it also clears a flag left by an earlier test.
    Analytics::OnQuit();
    EXPECT_FALSE(Analytics::initialized());
    Analytics::Initialize();
    EXPECT_TRUE(Analytics::initialized());
    Analytics::OnQuit();
    EXPECT_FALSE(Analytics::initialized());
    // Starting and ending write no design events.
    EXPECT_TRUE(Analytics::ReadEvents().empty());
}

}  // namespace
