/*
 * Passes a toggle's changes to the audio switches through a listener held from enable to disable.
 */
#include "services/audio/AudioToggle.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Toggle.h"
#include "services/audio/AudioPlayer.h"

void AudioToggle::OnEnable() {
    if (!toggle_) toggle_ = GetComponent<engine::Toggle>();
    if (!toggle_) return;
    listener_ = toggle_->onValueChanged.AddListener([this](bool on) {
        if (toggleSFX) AudioPlayer::SetFx(on);
        if (toggleMusic) AudioPlayer::SetMusic(on);
    });
    // Set without notifying, so that showing a switch does not write it back. With both flags set,
    // the music switch is shown.
    if (toggleSFX) toggle_->SetIsOnWithoutNotify(AudioPlayer::EffectsOn());
    if (toggleMusic) toggle_->SetIsOnWithoutNotify(AudioPlayer::MusicOn());
}

void AudioToggle::OnDisable() {
    if (toggle_ && listener_) toggle_->onValueChanged.RemoveListener(listener_);
    listener_ = 0;
}
