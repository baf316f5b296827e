#pragma once

#include <string>

#include "platform/engine/Component.h"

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
