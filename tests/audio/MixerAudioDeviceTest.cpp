/*
 * Exercises the audio device in two states. The first tests run it silently: the fixture's engine
 * clock alone decides when a clip is over, and the play history shows what was asked for. The last
 * test opens a second device on SDL's dummy driver, so that clips go through the real mixer, and
 * is skipped where no output can be opened.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "AudioFixture.h"
#include "platform/engine/audio/MixerAudioDevice.h"

namespace {

using audiotest::AudioFixture;

TEST_F(AudioFixture, MutedChannelsLastTheirClipsLength) {
    const int id = device.Play("t/step", 0.5f, false);
    // Valid ids are above zero; -1 is what a refused play returns.
    ASSERT_GT(id, 0);
    EXPECT_TRUE(device.IsPlaying(id));
    // The two steps bracket the end of the clip: it must still play at 0.2 s and be over by 0.3 s,
    // without a call to Stop.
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
    // A refused play leaves no entry in the history either.
    EXPECT_TRUE(device.history().empty());
}

TEST_F(AudioFixture, HistoryRecordsPlaysAndStaysBounded) {
    // Ten plays more than the history holds: the entry list stays at its limit while the count per
    // clip goes on, so PlayCount cannot be worked out from the list.
    for (std::size_t i = 0; i < engine::MixerAudioDevice::kHistorySize + 10; ++i) device.Play("t/click", 0.25f, false);
    EXPECT_EQ(device.history().size(), engine::MixerAudioDevice::kHistorySize);
    EXPECT_EQ(device.PlayCount("t/click"), static_cast<int>(engine::MixerAudioDevice::kHistorySize + 10));
    EXPECT_FLOAT_EQ(device.history().back().volume, 0.25f);
    device.ClearHistory();
    // Clearing the history also takes the counts back to zero.
    EXPECT_EQ(device.PlayCount("t/click"), 0);
}

TEST_F(AudioFixture, ClosedDevicePlaysNothing) {
    device.Close();
    EXPECT_EQ(device.Play("t/click", 1, false), -1);
}

}  // namespace

namespace {

// SDL's "dummy" driver opens an output that nobody hears, which exercises the mixer path: the
// conversion of clips to the device's format and the mixer's channels.
class AudibleDeviceTest : public AudioFixture {
  protected:
    AudibleDeviceTest() {
        const char* previous = std::getenv("SDL_AUDIODRIVER");
        // Copied at once, since the pointer from getenv may not survive the setenv below.
        previous_ = previous ? previous : "";
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    ~AudibleDeviceTest() override {
        // Closed while the variable still names the driver the device was opened with.
        speakers.Close();
        if (previous_.empty())
            unsetenv("SDL_AUDIODRIVER");
        else
            setenv("SDL_AUDIODRIVER", previous_.c_str(), 1);
    }
    engine::MixerAudioDevice speakers;

  private:
    std::string previous_;
};

TEST_F(AudibleDeviceTest, PlaysThroughTheMixer) {
    std::string error;
    // A machine that cannot open the output skips the test, with the device's error as the reason,
    // instead of failing it.
    if (!speakers.Open(engine::MixerAudioDevice::Output::Speakers, &error)) GTEST_SKIP() << error;
    EXPECT_TRUE(speakers.audible());
    const int looping = speakers.Play("t/two", 0.5f, true);
    ASSERT_GT(looping, 0);
    EXPECT_TRUE(speakers.IsPlaying(looping));
    speakers.SetVolume(looping, 0.2f);
    const int other = speakers.Play("t/click", 1, false);
    EXPECT_NE(other, looping);
    speakers.Stop(looping);
    EXPECT_FALSE(speakers.IsPlaying(looping));
    // A clip registered again is converted again.
    engine::AudioClips::Instance().Register("t/two", audiotest::Silence(0.5));
    const int again = speakers.Play("t/two", 1, true);
    EXPECT_TRUE(speakers.IsPlaying(again));
    // Plays are counted by clip name: stopping the first one and registering the clip anew do not
    // restart the count, and the "t/click" play is not part of it.
    EXPECT_EQ(speakers.PlayCount("t/two"), 2);
}

}  // namespace
