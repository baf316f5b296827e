#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {
class GameObject;
}

// A drifting decoration: every frame it moves its object by direction x speed x the frame's
// duration, in local coordinates. The direction is random (drawn when enabled) with
// `randomDirection`, else the way `directionRef` faces, else `directionAbs`.
class AutoMove : public engine::Component {
    LUDO_COMPONENT(AutoMove)
  public:
    float speed = 1;
    bool randomDirection = false;
    engine::GameObject* directionRef = nullptr;
    engine::Vec3 directionAbs{1, 0, 0};

    // The direction of the current run.
    engine::Vec3 Direction() const;

    void VisitRefs(const engine::RefVisitor& v) override { v(directionRef); }

  protected:
    void OnEnable() override;
    void Update() override;

  private:
    engine::Vec3 random_;
};
