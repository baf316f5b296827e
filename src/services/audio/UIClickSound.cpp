/*
 * Listens to the button and the toggle on its object while enabled and plays the clip named by
 * soundKey. The key is read at each tap, so a later change takes effect without enabling again.
 */
#include "services/audio/UIClickSound.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Toggle.h"
#include "services/audio/AudioPlayer.h"

void UIClickSound::OnEnable() {
    if (auto* button = GetComponent<engine::Button>())
        buttonListener_ = button->onClick.AddListener([this] { AudioPlayer::PlaySFX(soundKey, 0); });
    if (auto* toggle = GetComponent<engine::Toggle>())
        toggleListener_ = toggle->onValueChanged.AddListener([this](bool) { AudioPlayer::PlaySFX(soundKey, 0); });
}

void UIClickSound::OnDisable() {
    if (auto* button = GetComponent<engine::Button>(); button && buttonListener_)
        button->onClick.RemoveListener(buttonListener_);
    if (auto* toggle = GetComponent<engine::Toggle>(); toggle && toggleListener_)
        toggle->onValueChanged.RemoveListener(toggleListener_);
    // Zero marks "not registered", so a second disable removes nothing.
    buttonListener_ = toggleListener_ = 0;
}
