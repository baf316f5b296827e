#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace engine {
class GameObject;
}

// Plays a sound whenever the control on its object is tapped (a button's click, a toggle's flip).
class UIClickSound : public engine::Component {
    LUDO_COMPONENT(UIClickSound)
  public:
    std::string soundKey = "BtnClick";

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    int buttonListener_ = 0;
    int toggleListener_ = 0;
};

// Gives every button and toggle under `root` (shown or hidden) that has no click sound the default
// one, and every drop-down its choice sound, so that every control of a screen clicks. Returns how
// many components were added.
int AddClickSounds(engine::GameObject* root);
