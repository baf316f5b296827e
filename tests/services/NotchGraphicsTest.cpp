/*
 * These tests check two components that act on display settings: one fits a panel's anchors to the
 * device's safe area, the other requests a frame rate. The display values are static and outlive
 * each engine, so the tests put them back afterwards.
 */
#include <gtest/gtest.h>

#include "platform/device/Display.h"
#include "platform/engine/Engine.h"
#include "services/GraphicsSettings.h"
#include "services/NotchHandler.h"

namespace {

class NotchHandlerTest : public ::testing::Test {
  protected:
    NotchHandlerTest() { engine.SetScreenSize({1000, 2000}); }
    ~NotchHandlerTest() override { device::Display::SetSafeArea(std::nullopt); }
    engine::Engine engine;
};

// Anchors are the safe area's edges divided by the 1000 by 2000 screen. Vertically, 100 / 2000
// gives 0.05 and (100 + 1800) / 2000 gives 0.95. The first fit happens when the component is
// added, before any frame.
TEST_F(NotchHandlerTest, AnchorsFollowTheSafeArea) {
    device::Display::SetSafeArea(engine::Rect{0, 100, 1000, 1800});
    auto* panel = engine.CreateObject("SafePanel");
    auto* notch = panel->AddComponent<NotchHandler>();
    EXPECT_EQ(notch->Panel, panel);
    EXPECT_EQ(notch->LastSafeArea, (engine::Rect{0, 100, 1000, 1800}));
    EXPECT_EQ(panel->rect().anchorMin, (engine::Vec2{0, 0.05f}));
    EXPECT_EQ(panel->rect().anchorMax, (engine::Vec2{1, 0.95f}));

    // A rotation-like change is applied in the next frame.
    device::Display::SetSafeArea(engine::Rect{50, 0, 900, 2000});
    engine.Step(1.0 / 60);
    EXPECT_EQ(panel->rect().anchorMin, (engine::Vec2{0.05f, 0}));
    EXPECT_EQ(panel->rect().anchorMax, (engine::Vec2{0.95f, 1}));
}

// The component reacts to a changed safe area, not to changed anchors, so foreign anchors survive
// several frames. The new height then overwrites them, with 1900 / 2000 giving 0.95.
TEST_F(NotchHandlerTest, AnchorsChangeOnlyWhenTheSafeAreaChanged) {
    auto* panel = engine.CreateObject("SafePanel");
    panel->AddComponent<NotchHandler>();
    EXPECT_EQ(panel->rect().anchorMin, (engine::Vec2{0, 0}));
    EXPECT_EQ(panel->rect().anchorMax, (engine::Vec2{1, 1}));
    // Anchors set by someone else stay while the safe area stays the same.
    panel->SetAnchors({0.2f, 0.2f}, {0.8f, 0.8f});
    engine.Advance(0.1);
    EXPECT_EQ(panel->rect().anchorMin, (engine::Vec2{0.2f, 0.2f}));
    device::Display::SetSafeArea(engine::Rect{0, 0, 1000, 1900});
    engine.Step(1.0 / 60);
    EXPECT_EQ(panel->rect().anchorMin, (engine::Vec2{0, 0}));
    EXPECT_EQ(panel->rect().anchorMax, (engine::Vec2{1, 0.95f}));
}

TEST(GraphicsSettingsTest, AsksForSixtyFramesPerSecond) {
    engine::Engine engine;
    // Starting from -1 makes sure that the 60 read below was set by the component and not left by
    // earlier code.
    device::Display::SetTargetFrameRate(-1);
    engine.CreateObject("Graphics")->AddComponent<GraphicsSettings>();
    EXPECT_EQ(device::Display::targetFrameRate(), 60);
    device::Display::SetTargetFrameRate(-1);
}

}  // namespace
