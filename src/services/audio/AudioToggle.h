#pragma once

#include "platform/engine/Component.h"

namespace engine {
class Toggle;
}

// Binds the toggle on its object to the effects switch, the music switch, or both: the toggle
// shows the switch when enabled, and a change of the toggle sets the switch.
class AudioToggle : public engine::Component {
    LUDO_COMPONENT(AudioToggle)
  public:
    bool toggleSFX = false;
    bool toggleMusic = false;

    void VisitRefs(const engine::RefVisitor& v) override { v(toggle_); }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    engine::Toggle* toggle_ = nullptr;
    int listener_ = 0;
};
