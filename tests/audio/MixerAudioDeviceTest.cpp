#include <gtest/gtest.h>

#include "AudioFixture.h"
#include "platform/engine/audio/MixerAudioDevice.h"

namespace {

using audiotest::AudioFixture;

TEST_F(AudioFixture, MutedChannelsLastTheirClipsLength) {
    const int id = device.Play("t/step", 0.5f, false);
    ASSERT_GT(id, 0);
    EXPECT_TRUE(device.IsPlaying(id));
    engine.Advance(0.2);
    EXPECT_TRUE(device.IsPlaying(id));
    engine.Advance(0.1);
    EXPECT_FALSE(device.IsPlaying(id));
}

TEST_F(AudioFixture, MutedLoopsPlayUntilStopped) {
    const int id = device.Play("t/click", 1, true);
    engine.Advance(1);
    EXPECT_TRUE(device.IsPlaying(id));
    device.Stop(id);
    EXPECT_FALSE(device.IsPlaying(id));
    device.Stop(id);  // twice is fine
}

TEST_F(AudioFixture, UnknownClipDoesNotPlay) {
    EXPECT_EQ(device.Play("t/none", 1, false), -1);
    EXPECT_TRUE(device.history().empty());
}

TEST_F(AudioFixture, HistoryRecordsPlaysAndStaysBounded) {
    for (std::size_t i = 0; i < engine::MixerAudioDevice::kHistorySize + 10; ++i) device.Play("t/click", 0.25f, false);
    EXPECT_EQ(device.history().size(), engine::MixerAudioDevice::kHistorySize);
    EXPECT_EQ(device.PlayCount("t/click"), static_cast<int>(engine::MixerAudioDevice::kHistorySize + 10));
    EXPECT_FLOAT_EQ(device.history().back().volume, 0.25f);
    device.ClearHistory();
    EXPECT_EQ(device.PlayCount("t/click"), 0);
}

TEST_F(AudioFixture, ClosedDevicePlaysNothing) {
    device.Close();
    EXPECT_EQ(device.Play("t/click", 1, false), -1);
}

}  // namespace
