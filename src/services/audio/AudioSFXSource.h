#pragma once

#include <string>

#include "platform/engine/Component.h"

// Gives the sound source on its object the clip of a named effect and follows the effects
// switch: when enabled, a source without a clip takes the clip of `audioKey` from the sound
// table, is muted while effects are off, and plays at once when it is set to.
class AudioSFXSource : public engine::Component {
    LUDO_COMPONENT(AudioSFXSource)
  public:
    std::string audioKey;

  protected:
    void OnEnable() override;
};
