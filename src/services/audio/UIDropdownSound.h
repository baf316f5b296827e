#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace engine {
class Dropdown;
}

// Plays a sound on every change of the drop-down on its object, from the moment it wakes.
class UIDropdownSound : public engine::Component {
    LUDO_COMPONENT(UIDropdownSound)
  public:
    UIDropdownSound() = default;
    // A copy listens to its own drop-down once it wakes.
    UIDropdownSound(const UIDropdownSound& other)
        : Component(other), optionClickSoundKey(other.optionClickSoundKey), dropdown_(other.dropdown_) {}

    std::string optionClickSoundKey = "BtnClick";

    void VisitRefs(const engine::RefVisitor& v) override { v(dropdown_); }

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    engine::Dropdown* dropdown_ = nullptr;
    int listener_ = 0;
};
