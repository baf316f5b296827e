#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "ui/tween/OwnedRoutine.h"

// A point of a key-point path: where to go and how long the leg towards it takes (seconds).
struct MovePoint {
    engine::Vec3 position;
    float moveTime = 1;
};

// Walks the object's local position, local Euler angles or local scale through key points
// while enabled: it starts on the first point, then interpolates towards each next point over
// its moveTime, and after the last one goes back to the first when `loop` is set.
class Tween : public engine::Component {
    LUDO_COMPONENT(Tween)
  public:
    enum class Type { Position = 0, Eulers = 1, Scale = 2 };

    Type type = Type::Position;
    std::vector<MovePoint> keyPoints;
    bool loop = true;

    // The path routine shared with KeyPointMove: `object` must be the object of the component
    // that runs it, so that the path ends with it.
    static engine::Routine FollowPath(engine::GameObject* object, std::vector<MovePoint> points, bool loop, Type type);

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    OwnedRoutine cr_;
};
