#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/ui/Event.h"
#include "ui/tween/OwnedRoutine.h"

// Small components that turn an object's lifecycle into events for the scene's wiring.

// CreatedEvent when created (woken), StartEvent at its first frame, EnableEvent when enabled
// (and DelayedEnableEvent one frame later when it has listeners), DisableEvent when disabled.
class ObjectEvents : public engine::Component {
    LUDO_COMPONENT(ObjectEvents)
  public:
    ObjectEvents() = default;
    ObjectEvents(const ObjectEvents& other) = default;
    engine::Event<> CreatedEvent;
    engine::Event<> StartEvent;
    engine::Event<> EnableEvent;
    engine::Event<> DelayedEnableEvent;
    engine::Event<> DisableEvent;

  protected:
    void Awake() override { CreatedEvent.Invoke(); }
    void Start() override { StartEvent.Invoke(); }
    void OnEnable() override;
    void OnDisable() override;

  private:
    engine::Routine RaiseDelayed();
    OwnedRoutine delayed_;
};

// m_enableEvent when enabled, m_disableEvent when disabled.
class EventOnEnable : public engine::Component {
    LUDO_COMPONENT(EventOnEnable)
  public:
    EventOnEnable() = default;
    EventOnEnable(const EventOnEnable& other) = default;
    engine::Event<> m_enableEvent;
    engine::Event<> m_disableEvent;

  protected:
    void OnEnable() override { m_enableEvent.Invoke(); }
    void OnDisable() override { m_disableEvent.Invoke(); }
};

// Hides its own object `wait` seconds after each enable.
class AutoDisable : public engine::Component {
    LUDO_COMPONENT(AutoDisable)
  public:
    AutoDisable() = default;
    AutoDisable(const AutoDisable& other) : Component(other), wait(other.wait) {}
    float wait = 1;

  protected:
    void OnEnable() override;

  private:
    engine::Routine HideLater();
    OwnedRoutine hide_;
};

// A marker for the scene's own look-ups; it does nothing.
class HotDisable : public engine::Component {
    LUDO_COMPONENT(HotDisable)
};
