#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "ui/tween/OwnedRoutine.h"

// Moves the object in straight lines (world space, game time) through the positions of the
// children of `parent`, in order, at `speed` units per second; starts over after the last
// child when `loop` is set.
class MoveToChildren : public engine::Component {
    LUDO_COMPONENT(MoveToChildren)
  public:
    engine::GameObject* parent = nullptr;
    float speed = 1;  // units per second
    bool loop = false;
    bool beginOnEnable = false;

    // (Re)starts from the object's current position towards the first child.
    void Begin();
    void Stop();

    void VisitRefs(const engine::RefVisitor& visit) override { visit(parent); }

  protected:
    void OnEnable() override;
    void OnDisable() override { Stop(); }

  private:
    engine::Routine Run();
    OwnedRoutine cr_;
};
