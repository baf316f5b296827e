#pragma once

#include "platform/engine/Component.h"

namespace engine {
class AudioSource;
}

// Plays its source's clip again and again, `gap` seconds apart, while enabled.
class AudioLoop : public engine::Component {
    LUDO_COMPONENT(AudioLoop)
  public:
    engine::AudioSource* source = nullptr;  // found on the same object when not set
    float gap = 1;                          // seconds between the starts of two plays

    void VisitRefs(const engine::RefVisitor& v) override { v(source); }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    engine::Routine Repeat();
    engine::RoutineHandle routine_;
};
