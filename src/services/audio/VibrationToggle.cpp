/*
 * While enabled, writes the toggle's changes to the switch and shows the stored state on enabling.
 */
#include "services/audio/VibrationToggle.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Toggle.h"
#include "services/audio/Vibration.h"

void VibrationToggle::OnEnable() {
    if (!toggle_) toggle_ = GetComponent<engine::Toggle>();
    if (!toggle_) return;
    listener_ = toggle_->onValueChanged.AddListener([](bool on) { Vibration::Set(on); });
    // Set without notifying, or showing the state would write it back.
    toggle_->SetIsOnWithoutNotify(Vibration::enabled());
}

void VibrationToggle::OnDisable() {
    if (toggle_ && listener_) toggle_->onValueChanged.RemoveListener(listener_);
    listener_ = 0;
}
