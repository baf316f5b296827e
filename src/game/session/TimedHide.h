#pragma once

#include "platform/engine/Component.h"
#include "ui/tween/OwnedRoutine.h"

// Hides its object a while after it was shown: the notices and connection banners of the game
// scene take themselves away.
class TimedHide : public engine::Component {
    LUDO_COMPONENT(TimedHide)
  public:
    float seconds = 3;  // game time from being shown to being hidden

  protected:
    void OnEnable() override { hide_.Start(*this, Hide()); }
    void OnDisable() override { hide_.Stop(*this); }

  private:
    engine::Routine Hide();
    OwnedRoutine hide_;
};
