/*
 * Checks the components that tie buttons, toggles, dropdowns and audio sources to the sound player
 * and the vibration switch. The tests build objects in an engine, work the controls by code, then
 * count what the device was asked to play or read the stored switch values. Where a component
 * reads its fields or a switch on waking, the objects are made between BeginBuild and EndBuild, so
 * that everything is set before EndBuild wakes them.
 */
#include <gtest/gtest.h>

#include "AudioFixture.h"
#include "platform/device/Haptics.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Toggle.h"
#include "services/audio/AudioLoop.h"
#include "services/audio/AudioSFXSource.h"
#include "services/audio/AudioToggle.h"
#include "services/audio/UIClickSound.h"
#include "services/audio/UIDropdownSound.h"
#include "services/audio/Vibration.h"
#include "services/audio/VibrationToggle.h"

namespace {

class AudioControlsTest : public audiotest::AudioFixture {
  protected:
    // The two keys lead to different clips, so the play counts tell the default click from a sound
    // chosen through soundKey.
    AudioControlsTest() { AddPlayer({{"BtnClick", "t/click"}, {"move", "t/step"}}); }
};

TEST_F(AudioControlsTest, ClickSoundOnEveryTapOfAButtonOrToggle) {
    auto* button = engine.CreateObject("okButton")->AddComponent<engine::Button>();
    // No soundKey is set, so the plays of "t/click" counted below also show that the default key
    // is "BtnClick".
    button->gameObject()->AddComponent<UIClickSound>();
    auto* toggle = engine.CreateObject("soundToggle")->AddComponent<engine::Toggle>();
    toggle->gameObject()->AddComponent<UIClickSound>()->soundKey = "move";
    button->onClick.Invoke();
    button->onClick.Invoke();
    // Flipping the current state makes this a real change whatever state a new toggle starts in.
    toggle->SetIsOn(!toggle->isOn());
    EXPECT_EQ(device.PlayCount("t/click"), 2);
    EXPECT_EQ(device.PlayCount("t/step"), 1);
    // Disabled, it stays silent.
    button->gameObject()->GetComponent<UIClickSound>()->SetEnabled(false);
    // The button still fires its event; only the sound component is off, so the count stays at 2.
    button->onClick.Invoke();
    EXPECT_EQ(device.PlayCount("t/click"), 2);
}

TEST_F(AudioControlsTest, EveryControlOfAScreenGetsItsClickOnce) {
    engine::GameObject* screen = engine.CreateObject("Canvas");
    auto* play = engine.CreateObject("playButton", screen)->AddComponent<engine::Button>();
    engine::GameObject* hidden = engine.CreateObject("panel", screen);
    auto* toggle = engine.CreateObject("musicToggle", hidden)->AddComponent<engine::Toggle>();
    auto* dropdown = engine.CreateObject("stateDropDown", hidden)->AddComponent<engine::Dropdown>();
    dropdown->options = {"Goa", "Kerala"};
    auto* own = engine.CreateObject("diceButton", screen)->AddComponent<engine::Button>();
    own->gameObject()->AddComponent<UIClickSound>()->soundKey = "move";
    hidden->SetActive(false);
    EXPECT_EQ(AddClickSounds(screen), 3);  // the hidden ones too; the dice keeps its own sound
    // A second pass adds nothing because each control now has a sound. Calling it again on the
    // same screen therefore cannot double the clicks.
    EXPECT_EQ(AddClickSounds(screen), 0);
    hidden->SetActive(true);
    play->onClick.Invoke();
    toggle->SetIsOn(!toggle->isOn());
    dropdown->SetValue(1);
    own->onClick.Invoke();
    // One click each from the button, the toggle and the dropdown makes 3. The dice button adds to
    // "t/step" alone, which shows it did not get a second sound.
    EXPECT_EQ(device.PlayCount("t/click"), 3);
    EXPECT_EQ(device.PlayCount("t/step"), 1);
}

TEST_F(AudioControlsTest, DropdownSoundOnEveryChange) {
    auto* dropdown = engine.CreateObject("languageDropdown")->AddComponent<engine::Dropdown>();
    dropdown->options = {"English", "Hindi", "Tamil"};
    dropdown->gameObject()->AddComponent<UIDropdownSound>();
    dropdown->SetValue(1);
    dropdown->SetValue(2);
    dropdown->SetValue(2);  // no change, no sound
    EXPECT_EQ(device.PlayCount("t/click"), 2);
}

TEST_F(AudioControlsTest, AudioToggleShowsAndSetsTheSwitches) {
    // Music is turned off before the build while effects stay on, so the two toggles must wake in
    // different states.
    AudioPlayer::SetMusic(false);
    engine.BeginBuild();
    auto* fxToggle = engine.CreateObject("fxToggle")->AddComponent<engine::Toggle>();
    fxToggle->gameObject()->AddComponent<AudioToggle>()->toggleSFX = true;
    auto* musicToggle = engine.CreateObject("musicToggle")->AddComponent<engine::Toggle>();
    // Starts the toggle in the wrong state, so the false expected below can only come from
    // AudioToggle reading the switch. No listener is told, so the switch itself is not touched.
    musicToggle->SetIsOnWithoutNotify(true);
    musicToggle->gameObject()->AddComponent<AudioToggle>()->toggleMusic = true;
    engine.EndBuild();
    EXPECT_TRUE(fxToggle->isOn());
    EXPECT_FALSE(musicToggle->isOn());

    fxToggle->SetIsOn(false);
    EXPECT_FALSE(AudioPlayer::EffectsOn());
    // The switches are stored as 0 or 1, effects under "apeff" and music under "apmus".
    EXPECT_EQ(Store("apeff"), 0);
    musicToggle->SetIsOn(true);
    EXPECT_TRUE(AudioPlayer::MusicOn());
    EXPECT_EQ(Store("apmus"), 1);
}

TEST_F(AudioControlsTest, VibrationSwitchAndToggle) {
    // The vibration count is shared by the process, so it must be cleared for the exact counts
    // below to hold.
    device::Haptics::ResetForTests();
    Vibration::Vibrate();
    EXPECT_EQ(device::Haptics::vibrationCount(), 1u);

    auto* toggle = engine.CreateObject("vibrationToggle")->AddComponent<engine::Toggle>();
    toggle->gameObject()->AddComponent<VibrationToggle>();
    EXPECT_TRUE(toggle->isOn());
    // Showing the switch must not write it: with no stored key it reads as on, and the key appears
    // only after a change.
    EXPECT_FALSE(engine::KeyValueStore::Instance().HasKey("Vibrr"));
    toggle->SetIsOn(false);
    EXPECT_FALSE(Vibration::enabled());
    EXPECT_EQ(Store("Vibrr"), 0);
    // The request is dropped while the switch is off, so the count stays at 1.
    Vibration::Vibrate();
    EXPECT_EQ(device::Haptics::vibrationCount(), 1u);

    Vibration::Toggle();
    EXPECT_EQ(Store("Vibrr"), 1);
    Vibration::ForgetSwitch();
    EXPECT_TRUE(Vibration::enabled());
}

TEST_F(AudioControlsTest, SfxSourceTakesItsClipAndFollowsTheEffectsSwitch) {
    // Effects are off before the source wakes. Although it has playOnAwake set, it must get its
    // clip, be muted and leave the device's count at 0.
    AudioPlayer::SetFx(false);
    engine.BeginBuild();
    auto* object = engine.CreateObject("coinSound");
    auto* source = object->AddComponent<engine::AudioSource>();
    source->playOnAwake = true;
    object->AddComponent<AudioSFXSource>()->audioKey = "move";
    engine.EndBuild();
    // The source had no clip, so the key "move" was looked up in the player's table and gave
    // "t/step".
    EXPECT_EQ(source->clip, "t/step");
    EXPECT_TRUE(source->mute);
    EXPECT_EQ(device.PlayCount("t/step"), 0);

    // A source with a clip of its own keeps it.
    engine.BeginBuild();
    auto* other = engine.CreateObject("ownSound");
    auto* own = other->AddComponent<engine::AudioSource>();
    own->clip = "t/two";
    other->AddComponent<AudioSFXSource>()->audioKey = "move";
    engine.EndBuild();
    EXPECT_EQ(own->clip, "t/two");
}

TEST_F(AudioControlsTest, AudioLoopRepeatsWithItsGapWhileEnabled) {
    engine.BeginBuild();
    auto* object = engine.CreateObject("tick");
    object->AddComponent<engine::AudioSource>()->clip = "t/click";
    auto* loop = object->AddComponent<AudioLoop>();
    loop->gap = 0.5f;
    engine.EndBuild();
    // The first play comes with waking, without waiting for a gap.
    EXPECT_EQ(device.PlayCount("t/click"), 1);
    // At a gap of 0.5 s, 1.05 s has room for two repeats but not a third, so the count goes from 1
    // to 3.
    engine.Advance(1.05);
    EXPECT_EQ(device.PlayCount("t/click"), 3);
    loop->SetEnabled(false);
    // Two seconds would hold several more repeats, so an unchanged count shows that disabling ends
    // the loop.
    engine.Advance(2);
    EXPECT_EQ(device.PlayCount("t/click"), 3);
}

}  // namespace
