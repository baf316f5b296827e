#pragma once

#include "platform/engine/Component.h"

// Asks for 60 frames per second while enabled (the app loop paces its frames by it).
class GraphicsSettings : public engine::Component {
    LUDO_COMPONENT(GraphicsSettings)
  public:
    static constexpr int kTargetFrameRate = 60;

  protected:
    void OnEnable() override;
};
