/*
 * Raises enable and disable events, one of them a frame late, and hides an object some time after
 * it is enabled.
 */
#include "ui/anim/LifecycleEvents.h"

#include "platform/engine/GameObject.h"

void ObjectEvents::OnEnable() {
    EnableEvent.Invoke();
    if (DelayedEnableEvent.ListenerCount() > 0) delayed_.Start(*this, RaiseDelayed());
}

void ObjectEvents::OnDisable() {
    // Stopped first, so an object disabled within the frame raises no late enable event.
    delayed_.Stop(*this);
    DisableEvent.Invoke();
}

engine::Routine ObjectEvents::RaiseDelayed() {
    co_await engine::NextFrame();
    DelayedEnableEvent.Invoke();
}

void AutoDisable::OnEnable() { hide_.Start(*this, HideLater()); }

engine::Routine AutoDisable::HideLater() {
    co_await engine::WaitForSeconds(wait);
    gameObject()->SetActive(false);
}
