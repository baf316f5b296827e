/*
 * Checks the game's generated sounds from the bottom up: notes mixed into a synth buffer, clips
 * registered by name and made on first use, the table that maps effect keys to clips, and the
 * audio service running on a muted device. The clip registry is one instance for the whole
 * process, so tests register the clips they need and cannot assume that none has been made yet.
 * The service test has an order to keep: initialise, add the player, play, shut down.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "AudioFixture.h"
#include "platform/engine/audio/AudioClips.h"
#include "services/audio/GameAudio.h"
#include "services/audio/GameSounds.h"
#include "services/audio/Synth.h"

namespace {

int Peak(const engine::PcmClip& clip) {
    int peak = 0;
    // Widening to int first lets the lowest 16-bit sample, -32768, count as 32768. A clip without
    // samples gives 0.
    for (auto s : clip.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

TEST(GameSoundsTest, EveryEffectHasAShortAudibleClip) {
    GameSounds::RegisterClips();
    // Compared as whole vectors, so the order is pinned as well as the names.
    const std::vector<std::string> expected = {"BtnClick", "diceMove", "move",  "safe", "home", "cut",
                                               "turn_s",   "start",    "match", "win",  "lost"};
    EXPECT_EQ(GameSounds::EffectNames(), expected);
    for (const auto& name : expected) {
        auto clip = engine::AudioClips::Instance().Find(GameSounds::ClipFor(name));
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_GT(clip->length(), 0.05) << name;
        EXPECT_LT(clip->length(), 2.5) << name;
        EXPECT_GT(Peak(*clip), 8000) << name;   // clearly audible
        EXPECT_LT(Peak(*clip), 32767) << name;  // and never clipped
        // Short effects start and end in silence, so that they do not click.
        EXPECT_LT(std::abs(clip->samples.front()), 200) << name;
        EXPECT_LT(std::abs(clip->samples.back()), 200) << name;
    }
}

TEST(GameSoundsTest, MusicLoopsForEightToSixteenSeconds) {
    GameSounds::RegisterClips();
    auto music = engine::AudioClips::Instance().Find(GameSounds::kMusicClip);
    ASSERT_NE(music, nullptr);
    EXPECT_GE(music->length(), 8.0);
    EXPECT_LE(music->length(), 16.0);
    EXPECT_GT(Peak(*music), 8000);
    // The seam of the loop: the last and first samples join without a jump.
    EXPECT_LT(std::abs(music->samples.back() - music->samples.front()), 2500);
}

TEST(GameSoundsTest, ClipsAreMadeOnFirstUseWithTheLengthKnownBefore) {
    auto& clips = engine::AudioClips::Instance();
    std::vector<std::string> names;
    for (const auto& effect : GameSounds::EffectNames()) names.push_back(GameSounds::ClipFor(effect));
    names.push_back(GameSounds::kMusicClip);
    // An earlier test may have made these clips already. Removing them first lets the new
    // registration start unmade, which the IsMade checks below depend on.
    for (const auto& name : names) clips.Unregister(name);
    GameSounds::RegisterClips();
    for (const auto& name : names) {
        EXPECT_TRUE(clips.Has(name)) << name;
        EXPECT_FALSE(clips.IsMade(name)) << name;
        const double before = clips.Length(name);
        EXPECT_GT(before, 0.05) << name;
        EXPECT_FALSE(clips.IsMade(name)) << name;  // the length alone makes nothing
        auto clip = clips.Find(name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_TRUE(clips.IsMade(name)) << name;
        // The length given at registration must match the samples made later, or code that timed
        // itself by the early answer would be wrong.
        EXPECT_DOUBLE_EQ(clip->length(), before) << name;
        EXPECT_EQ(clips.Find(name), clip) << name;  // made once
    }
}

TEST(AudioClipsTest, LazyClipIsMadeOnceAndReplacedByANewRegistration) {
    auto& clips = engine::AudioClips::Instance();
    int made = 0;
    clips.RegisterLazy("t/lazy", 0.5, [&made] {
        ++made;
        engine::PcmClip clip;
        // 22050 samples are 0.5 s of mono sound at 44100 Hz, in line with the length declared
        // above.
        clip.samples.assign(22050, 100);
        return clip;
    });
    EXPECT_DOUBLE_EQ(clips.Length("t/lazy"), 0.5);
    EXPECT_EQ(made, 0);
    auto first = clips.Find("t/lazy");
    auto again = clips.Find("t/lazy");
    EXPECT_EQ(made, 1);
    EXPECT_EQ(first, again);
    // Registering under a used name replaces the clip and its length: 4410 samples at 44100 Hz are
    // 0.1 s.
    clips.Register("t/lazy", engine::PcmClip{44100, 1, std::vector<std::int16_t>(4410, 7)});
    EXPECT_NE(clips.Find("t/lazy"), first);
    EXPECT_DOUBLE_EQ(clips.Length("t/lazy"), 0.1);
    clips.Unregister("t/lazy");
    EXPECT_FALSE(clips.Has("t/lazy"));
    // An unknown name has length 0 and is not an error.
    EXPECT_EQ(clips.Length("t/lazy"), 0);
}

TEST(GameSoundsTest, TableNamesEveryEffectAndTheMusic) {
    const auto table = GameAudio::Table();
    // One row for each of the effects plus one for the music, which comes last: 11 + 1 = 12.
    EXPECT_EQ(table.size(), GameSounds::EffectNames().size() + 1);
    EXPECT_EQ(table.front().key, "BtnClick");
    EXPECT_EQ(table.front().clip, "sfx/BtnClick");
    EXPECT_EQ(table.back().key, GameAudio::kMusicKey);
    EXPECT_EQ(table.back().clip, GameSounds::kMusicClip);
}

TEST(SynthTest, NoteLengthAndEnvelope) {
    synth::Buffer b(1.0);
    synth::Voice v;
    v.envelope = {0.01f, 0.0f, 1.0f, 0.1f};
    b.Note(0.2, 0.3, 440.f, v);
    const auto& s = b.samples();
    // Turns seconds into sample indexes at 44100 per second. The end is exclusive, so loudest(0,
    // 0.2) stops just before the sample where the note begins.
    auto loudest = [&](double from, double to) {
        float m = 0;
        for (auto i = static_cast<std::size_t>(from * 44100); i < static_cast<std::size_t>(to * 44100); ++i)
            m = std::max(m, std::abs(s[i]));
        return m;
    };
    EXPECT_EQ(loudest(0, 0.2), 0.f);
    EXPECT_GT(loudest(0.25, 0.45), 0.3f);
    EXPECT_EQ(loudest(0.61, 1.0), 0.f);  // hold 0.3 + release 0.1 ends at 0.6
    EXPECT_FLOAT_EQ(synth::Midi(69), 440.f);
    // Note 60 lies nine semitones below note 69, so its pitch is 440 / 2^(9/12), about 261.63 Hz.
    EXPECT_NEAR(synth::Midi(60), 261.63f, 0.01f);
}

TEST(SynthTest, LoopingBufferWrapsTails) {
    synth::Buffer b(1.0, /*loops=*/true);
    // Held from 0.9 s for 0.3 s, the note runs at least 0.2 s past the end of a one-second buffer.
    // The first 0.1 s can only hold sound if that tail is carried round to the start.
    b.Note(0.9, 0.3, 440.f, synth::Voice{});
    float head = 0;
    for (std::size_t i = 0; i < 4410; ++i) head = std::max(head, std::abs(b.samples()[i]));
    EXPECT_GT(head, 0.f);
}

class GameAudioTest : public audiotest::AudioFixture {};

TEST_F(GameAudioTest, MutedDeviceKeepsTheGameWorking) {
    // The result is false for muted output although a device is installed, so callers must not
    // read false as having no device.
    EXPECT_FALSE(GameAudio::Initialise(GameAudio::Output::Muted));
    ASSERT_NE(GameAudio::Device(), nullptr);
    EXPECT_EQ(engine::AudioDevice::Current(), GameAudio::Device());
    auto* player = GameAudio::AddPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(AudioPlayer::Instance(), player);
    EXPECT_EQ(player->gameObject()->name(), "AudioPlayer");
    // The music source starts with the scene while music is on.
    EXPECT_EQ(GameAudio::Device()->PlayCount(GameSounds::kMusicClip), 1);
    AudioPlayer::PlaySFX("diceMove", 0);
    EXPECT_EQ(GameAudio::Device()->PlayCount("sfx/diceMove"), 1);
    AudioPlayer::SetMusic(false);
    // Turning music off deactivates the object that holds the music source, besides storing the
    // switch.
    EXPECT_FALSE(player->musicSource->gameObject()->activeSelf());
    EXPECT_EQ(Store("apmus"), 0);
    // Also clears the current device, so a later test does not find this one still installed.
    GameAudio::Shutdown();
    EXPECT_EQ(engine::AudioDevice::Current(), nullptr);
    EXPECT_EQ(GameAudio::Device(), nullptr);
}

}  // namespace
