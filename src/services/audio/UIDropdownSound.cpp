#include "services/audio/UIDropdownSound.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Dropdown.h"
#include "services/audio/AudioPlayer.h"

void UIDropdownSound::Awake() {
    dropdown_ = GetComponent<engine::Dropdown>();
    if (dropdown_)
        listener_ =
            dropdown_->onValueChanged.AddListener([this](int) { AudioPlayer::PlaySFX(optionClickSoundKey, 0); });
}

void UIDropdownSound::OnDestroy() {
    // The drop-down may already be gone when its object is destroyed as a whole.
    if (dropdown_ && listener_ && GetComponent<engine::Dropdown>() == dropdown_)
        dropdown_->onValueChanged.RemoveListener(listener_);
    listener_ = 0;
}
