/*
 * Checks the audio player behind its static functions: effects by key, music, the two switches and
 * the choice of the active player. A call goes to the player that is enabled, which finds the clip
 * for the key in its table and plays it on one of its sources; the tests read the result from the
 * device. The switches are held for the whole process and stored under "apeff" and "apmus", and
 * ForgetSwitches stands in for a restart. Tests that need no player, or a table of their own, use
 * the plain AudioFixture.
 */
#include <gtest/gtest.h>

#include "AudioFixture.h"
#include "platform/engine/GameObject.h"
#include "services/audio/AudioPlayer.h"

namespace {

using audiotest::AudioFixture;

class AudioPlayerTest : public AudioFixture {
  protected:
    // Built after the base constructor has run, so the clips are registered and the device is
    // current by then.
    AudioPlayer* player = AddPlayer({{"move", "t/step"}, {"BtnClick", "t/click"}, {"music", "t/song"}});
};

TEST_F(AudioFixture, FreshInstallSwitchesReadOnAndAreStored) {
    // Has to come before the first read, because that read stores the default.
    EXPECT_FALSE(engine::KeyValueStore::Instance().HasKey("apeff"));
    EXPECT_TRUE(AudioPlayer::EffectsOn());
    EXPECT_TRUE(AudioPlayer::MusicOn());
    EXPECT_EQ(Store("apeff"), 1);
    EXPECT_EQ(Store("apmus"), 1);
    EXPECT_TRUE(LogHas("loading default"));
    EXPECT_TRUE(Vibration::enabled());
    EXPECT_FALSE(engine::KeyValueStore::Instance().HasKey("Vibrr"));
}

TEST_F(AudioFixture, StoredSwitchesAreLoadedOnce) {
    // Written while the switches are still forgotten, so the first read below picks these values
    // up.
    engine::KeyValueStore::Instance().SetInt("apeff", 0);
    engine::KeyValueStore::Instance().SetInt("apmus", 1);
    EXPECT_FALSE(AudioPlayer::EffectsOn());
    EXPECT_TRUE(AudioPlayer::MusicOn());
    // Process-wide: a later change of the store is not read again.
    engine::KeyValueStore::Instance().SetInt("apeff", 1);
    EXPECT_FALSE(AudioPlayer::EffectsOn());
    EXPECT_FALSE(LogHas("loading default"));
}

TEST_F(AudioPlayerTest, PlaysAnEffectByName) {
    EXPECT_EQ(AudioPlayer::Instance(), player);
    AudioPlayer::PlaySFX("move", 0);
    EXPECT_EQ(device.PlayCount("t/step"), 1);
    ASSERT_FALSE(device.history().empty());
    EXPECT_FALSE(device.history().back().loop);
}

TEST_F(AudioPlayerTest, DelayedEffectPlaysNoEarlier) {
    AudioPlayer::PlaySFX("BtnClick", 0.5f);
    // Stops short of the 0.5 s delay; the next step ends at 0.55 s, just past it.
    engine.Advance(0.45);
    EXPECT_EQ(device.PlayCount("t/click"), 0);
    engine.Advance(0.1);
    EXPECT_EQ(device.PlayCount("t/click"), 1);
}

TEST_F(AudioPlayerTest, EffectsOffAreNotQueued) {
    AudioPlayer::SetFx(false);
    EXPECT_TRUE(player->fxSource->mute);
    AudioPlayer::PlaySFX("move", 0);
    // This effect would be due at 0.2 s, when effects are on again. It still does not play, so the
    // switch counts at the moment of the call and not when the delay ends.
    AudioPlayer::PlaySFX("move", 0.2f);
    engine.Advance(0.1);
    AudioPlayer::SetFx(true);
    EXPECT_FALSE(player->fxSource->mute);
    engine.Advance(0.5);
    EXPECT_EQ(device.PlayCount("t/step"), 0);
}

TEST_F(AudioPlayerTest, UnknownKeyIsLoggedAndIgnored) {
    AudioPlayer::PlaySFX("fanfare", 0);
    EXPECT_TRUE(LogHas("Audio Key not found: fanfare"));
    EXPECT_TRUE(device.history().empty());
}

TEST_F(AudioFixture, FirstEntryOfAKeyWins) {
    AddPlayer({{"move", "t/step"}, {"move", "t/click"}});
    AudioPlayer::PlaySFX("move", 0);
    EXPECT_EQ(device.PlayCount("t/step"), 1);
    EXPECT_EQ(device.PlayCount("t/click"), 0);
    EXPECT_EQ(AudioPlayer::Audios().at("move").clip, "t/step");
}

TEST_F(AudioPlayerTest, NothingPlaysWithoutAnEnabledPlayer) {
    // A player that is switched off stops being the instance, and the calls below then do nothing
    // instead of failing.
    player->gameObject()->SetActive(false);
    EXPECT_EQ(AudioPlayer::Instance(), nullptr);
    AudioPlayer::PlaySFX("move", 0);
    AudioPlayer::PlayMusic("music");
    EXPECT_TRUE(device.history().empty());
}

TEST_F(AudioPlayerTest, MusicFollowsItsSwitch) {
    // Music off deactivates the source's object, whereas effects off only mutes theirs. PlayMusic
    // must not wake the object again while the switch is off.
    AudioPlayer::SetMusic(false);
    EXPECT_FALSE(player->musicSource->gameObject()->activeSelf());
    AudioPlayer::PlayMusic("music");
    EXPECT_FALSE(player->musicSource->gameObject()->activeSelf());
    EXPECT_EQ(device.PlayCount("t/song"), 0);

    // Turning the switch on brings the object back; the song is asked for again afterwards.
    AudioPlayer::SetMusic(true);
    EXPECT_TRUE(player->musicSource->gameObject()->activeSelf());
    AudioPlayer::PlayMusic("music");
    EXPECT_EQ(device.PlayCount("t/song"), 1);
    EXPECT_TRUE(player->musicSource->isPlaying());
    AudioPlayer::StopMusic();
    EXPECT_FALSE(player->musicSource->isPlaying());
}

TEST_F(AudioPlayerTest, SwitchingStoresRaisesAndLogs) {
    int raised = 0;
    // The listener holds a reference to a local counter while the event outlives the test, so it
    // must be removed before the test ends.
    const int id = AudioPlayer::StateSwitched().AddListener([&] { ++raised; });
    // Effects are on in a fresh store, so this asks for the state that already holds.
    AudioPlayer::SetFx(true);  // unchanged: nothing happens
    EXPECT_EQ(raised, 0);
    AudioPlayer::SwitchFx();
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(Store("apeff"), 0);
    // Switching one of the two leaves the other's stored value as it was.
    EXPECT_EQ(Store("apmus"), 1);
    EXPECT_TRUE(LogHas("SetFx: False"));
    player->SwitchMusicIns();
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(Store("apmus"), 0);
    AudioPlayer::StateSwitched().RemoveListener(id);

    // A restart reads what was stored.
    AudioPlayer::ForgetSwitches();
    EXPECT_FALSE(AudioPlayer::EffectsOn());
    EXPECT_FALSE(AudioPlayer::MusicOn());
}

TEST_F(AudioPlayerTest, LoopAudioRepeatsUntilStopped) {
    player->isLoop = true;
    // LoopAudio takes the name of a clip, where PlaySFX takes a key such as "move".
    player->StartCoroutine(player->LoopAudio("t/step"));
    engine.Advance(1.0);  // plays at 0, 0.25, 0.5, 0.75 and 1.0
    const int plays = device.PlayCount("t/step");
    // The fifth play is due right at the end of the second, so it may or may not fall within the
    // last frame.
    EXPECT_GE(plays, 4);
    EXPECT_LE(plays, 5);
    AudioPlayer::StopLoop();
    engine.Advance(1.0);
    EXPECT_EQ(device.PlayCount("t/step"), plays);
}

TEST_F(AudioPlayerTest, ANewPlayerTakesOver) {
    // The first player is still enabled, yet the newer one becomes the instance. Its table
    // replaces the old one instead of adding to it, so "BtnClick" is gone.
    auto* second = AddPlayer({{"move", "t/click"}});
    EXPECT_EQ(AudioPlayer::Instance(), second);
    AudioPlayer::PlaySFX("move", 0);
    EXPECT_EQ(device.PlayCount("t/click"), 1);
    EXPECT_FALSE(AudioPlayer::Audios().contains("BtnClick"));
}

}  // namespace
