/*
 * Steps an in-memory engine and checks what a frame leaves behind: a store entry changed during a
 * component's update is on disk once that frame ends, and an unchanged store leaves no file. A
 * separate test checks how a requested frame rate becomes the length of one frame.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/DriverClient.h"
#include "app/App.h"
#include "platform/engine/Engine.h"
#include "platform/engine/KeyValueStore.h"

namespace app {
namespace {

// Writes one store entry in the frame in which `armed` is set.
class StoreWriter : public engine::Component {
    LUDO_COMPONENT(StoreWriter)
  public:
    bool armed = false;

  protected:
    void Update() override {
        if (!armed) return;
        // Disarmed first, so later frames leave the store alone.
        armed = false;
        engine::KeyValueStore::Instance().SetString("username", "asha");
    }
};

class AppFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(engine::KeyValueStore::Instance().Open(prefs_));
        writer_ = engine_.CreateObject("Writer")->AddComponent<StoreWriter>();
    }
    // Back to a memory-only store for the other tests of the process.
    void TearDown() override { engine::KeyValueStore::Instance().Open(""); }

    drivertest::TempDir dir_;
    // Needs `dir_` built first, so it must stay declared below it.
    std::string prefs_ = dir_.File("prefs.json");
    engine::Engine engine_;
    StoreWriter* writer_ = nullptr;
};

TEST_F(AppFrameTest, TheStoreIsWrittenAtTheEndOfTheFrameThatChangedIt) {
    RunFrame(engine_, 1.0 / 60);
    EXPECT_FALSE(std::filesystem::exists(prefs_)) << "an unchanged store is not written";

    writer_->armed = true;
    RunFrame(engine_, 1.0 / 60);
    EXPECT_FALSE(engine::KeyValueStore::Instance().dirty());
    // A second store object takes the value from the file, not from the singleton's memory.
    engine::KeyValueStore reread;
    ASSERT_TRUE(reread.Open(prefs_));
    EXPECT_EQ(reread.GetString("username"), "asha");
    EXPECT_EQ(std::filesystem::status(prefs_).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// Rates out of bounds fall back to 60 rather than to the nearest bound: 1000 gives 1/60, not
// 1/120.
TEST(FrameSecondsTest, TheLoopPacesByTheAskedRateWithinItsBounds) {
    const std::pair<int, double> cases[] = {{60, 1.0 / 60}, {30, 1.0 / 30}, {120, 1.0 / 120},
                                            {-1, 1.0 / 60}, {0, 1.0 / 60},  {1000, 1.0 / 60}};
    for (const auto& [rate, seconds] : cases) EXPECT_DOUBLE_EQ(FrameSecondsFor(rate), seconds) << rate;
}

}  // namespace
}  // namespace app
