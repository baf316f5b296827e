/*
 * Ties button clicks and toggle flips to a sound effect through listeners that exist only between
 * enable and disable. A separate pass over an object tree adds the components that are missing, so
 * it can be repeated after new controls appear.
 */
#include "services/audio/UIClickSound.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Toggle.h"
#include "services/audio/AudioPlayer.h"
#include "services/audio/UIDropdownSound.h"

void UIClickSound::OnEnable() {
    // The callback captures this and reads soundKey at each click, so a key changed later takes
    // effect without listening again.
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
    // Zero means not listening, so a further disable removes nothing.
    buttonListener_ = toggleListener_ = 0;
}

int AddClickSounds(engine::GameObject* root) {
    if (!root) return 0;
    int added = 0;
    auto give = [&](engine::GameObject* object) {
        // An object with both a button and a toggle is reached by both loops but counts once; its
        // single component listens to both.
        if (object->GetComponent<UIClickSound>()) return;
        object->AddComponent<UIClickSound>();
        ++added;
    };
    for (engine::Button* button : root->GetComponentsInChildren<engine::Button>(true)) give(button->gameObject());
    for (engine::Toggle* toggle : root->GetComponentsInChildren<engine::Toggle>(true)) give(toggle->gameObject());
    for (engine::Dropdown* dropdown : root->GetComponentsInChildren<engine::Dropdown>(true)) {
        if (dropdown->gameObject()->GetComponent<UIDropdownSound>()) continue;
        dropdown->gameObject()->AddComponent<UIDropdownSound>();
        ++added;
    }
    return added;
}
