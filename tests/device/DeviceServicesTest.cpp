/*
 * Checks the device services that keep their settings in static state: the integrity result, the
 * vibration counter, the display's screen area and its frame rate. Because that state outlives a
 * test, the tests put back what they change.
 */
#include <gtest/gtest.h>

#include "platform/device/DeviceIntegrity.h"
#include "platform/device/Display.h"
#include "platform/device/Haptics.h"
#include "platform/engine/Engine.h"

namespace {

TEST(DeviceIntegrityTest, PassesUnlessMadeToFail) {
    EXPECT_TRUE(device::DeviceIntegrity::Check());
    device::DeviceIntegrity::SetForceFail(true);
    EXPECT_FALSE(device::DeviceIntegrity::Check());
    EXPECT_TRUE(device::DeviceIntegrity::forceFail());
    // Put back before the last check, or later tests in this process would see a failing device.
    device::DeviceIntegrity::SetForceFail(false);
    EXPECT_TRUE(device::DeviceIntegrity::Check());
}

TEST(HapticsTest, CountsEveryRequest) {
    // Other code in the process may have vibrated already, so the count starts from a reset.
    device::Haptics::ResetForTests();
    device::Haptics::Vibrate();
    device::Haptics::Vibrate();
    EXPECT_EQ(device::Haptics::vibrationCount(), 2u);
    device::Haptics::ResetForTests();
    EXPECT_EQ(device::Haptics::vibrationCount(), 0u);
}

TEST(DisplayTest, SafeAreaIsTheWholeScreenUnlessSet) {
    // The engine must exist first, since its screen size is what SafeArea falls back to.
    engine::Engine engine;
    engine.SetScreenSize({800, 1600});
    EXPECT_EQ(device::Display::SafeArea(), (engine::Rect{0, 0, 800, 1600}));
    device::Display::SetSafeArea(engine::Rect{0, 40, 800, 1500});
    EXPECT_EQ(device::Display::SafeArea(), (engine::Rect{0, 40, 800, 1500}));
    // nullopt removes the override, so the area follows the screen again.
    device::Display::SetSafeArea(std::nullopt);
    EXPECT_EQ(device::Display::SafeArea(), (engine::Rect{0, 0, 800, 1600}));
}

TEST(DisplayTest, TargetFrameRateIsKept) {
    const int before = device::Display::targetFrameRate();
    device::Display::SetTargetFrameRate(30);
    EXPECT_EQ(device::Display::targetFrameRate(), 30);
    device::Display::SetTargetFrameRate(before);
}

}  // namespace
