#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

// A component's handle to one of its own routines. A copy of the component (a template made
// into a new object) starts without one, so that it never stops the original's routine.
class OwnedRoutine {
  public:
    OwnedRoutine() = default;
    OwnedRoutine(const OwnedRoutine&) {}
    OwnedRoutine& operator=(const OwnedRoutine&) { return *this; }

    // Stops the previous routine, then starts `routine` on `owner`.
    void Start(engine::Component& owner, engine::Routine routine) {
        Stop(owner);
        handle_ = owner.StartCoroutine(std::move(routine));
    }
    void Stop(engine::Component& owner) {
        if (handle_) owner.StopCoroutine(handle_);
        handle_ = {};
    }
    engine::RoutineHandle handle() const { return handle_; }

  private:
    engine::RoutineHandle handle_;
};
