#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "ui/tween/OwnedRoutine.h"
#include "ui/tween/Tween.h"

// Walks the object's local position through key points while enabled (see Tween).
class KeyPointMove : public engine::Component {
    LUDO_COMPONENT(KeyPointMove)
  public:
    std::vector<MovePoint> points;
    bool loop = true;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    OwnedRoutine cr_;
};
