/*
 * Runs the analytics manager inside a real engine and reads back the events that the device's
 * analytics client recorded. The manager starts the client in its first frame, and quitting the
 * engine ends it. Design events go through a static call that adds the current user and room, both
 * taken from global state that the fixture fills and clears. Since that state and the data path
 * are shared by the whole process, each test gets a folder of its own and puts the old path back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "platform/device/Analytics.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "services/AnalyticsManager.h"
#include "util/SessionRecords.h"

namespace {

class AnalyticsManagerTest : public ::testing::Test {
  protected:
    // The old path is saved in the initialiser list, before the body redirects it. The random
    // suffix keeps tests and parallel runs from reading each other's events.
    AnalyticsManagerTest() : previous_(engine::Application::persistentDataPath()) {
        std::random_device rd;
        folder_ = (std::filesystem::temp_directory_path() / ("ludo-analytics-" + std::to_string(rd()))).string();
        std::filesystem::create_directories(folder_);
        engine::Application::SetPersistentDataPath(folder_);
        UserStats::userDetail = std::make_shared<UserDetail>();
        UserStats::userDetail->username = "asha";
        GameStats::roomToJoin = "room-7";
    }
    // The client is ended before the path is restored and the folder deleted, so it is not left
    // open on files that are gone.
    ~AnalyticsManagerTest() override {
        UserStats::userDetail.reset();
        GameStats::roomToJoin.clear();
        device::Analytics::OnQuit();
        engine::Application::SetPersistentDataPath(previous_);
        std::filesystem::remove_all(folder_);
    }
    engine::Engine engine;

  private:
    std::string previous_;
    std::string folder_;
};

TEST_F(AnalyticsManagerTest, StartsTheClientAndEndsItOnQuit) {
    auto* manager = engine.CreateObject("AnalyticsManager")->AddComponent<AnalyticsManager>();
    // Adding the component starts nothing yet; the client comes up in the first step.
    EXPECT_FALSE(device::Analytics::initialized());
    engine.Step(1.0 / 60);
    EXPECT_TRUE(device::Analytics::initialized());
    EXPECT_TRUE(engine.IsPersistent(manager->gameObject()));
    EXPECT_EQ(AnalyticsManager::instance(), manager);
    engine.Quit();
    EXPECT_FALSE(device::Analytics::initialized());
}

TEST_F(AnalyticsManagerTest, DesignEventsCarryTheUserAndTheRoom) {
    AnalyticsManager::DesignEvent("Dice Number", 5);
    AnalyticsManager::DesignEvent("Turn", 0, {{"Turn Player", "ravi"}});
    // An extra field of the same name wins over the default one.
    AnalyticsManager::DesignEvent("Leave Manual", 0, {{"room", "other"}});
    // Without a user the event is still recorded, and its "name" field is present with an empty
    // text, not left out.
    UserStats::userDetail.reset();
    AnalyticsManager::DesignEvent("Connection Lost", 0);

    const auto events = device::Analytics::ReadEvents();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].name, "Dice Number");
    EXPECT_EQ(events[0].value, 5);
    EXPECT_EQ(events[0].fields.at("name").text(), "asha");
    EXPECT_EQ(events[0].fields.at("room").text(), "room-7");
    // The two default fields are name and room. "Turn Player" makes three in the next event, while
    // an extra "room" replaces the default value.
    EXPECT_EQ(events[0].fields.size(), 2u);
    EXPECT_EQ(events[1].fields.at("Turn Player").text(), "ravi");
    EXPECT_EQ(events[1].fields.size(), 3u);
    EXPECT_EQ(events[2].fields.at("room").text(), "other");
    EXPECT_EQ(events[3].fields.at("name").text(), "");
}

}  // namespace
