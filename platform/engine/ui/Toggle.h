#pragma once

#include "platform/engine/ui/Event.h"
#include "platform/engine/ui/Selectable.h"

namespace engine {

class ToggleGroup;

// An on/off switch. `graphic` is shown while it is on. In a group, at most one toggle is on.
class Toggle : public Selectable {
    LUDO_COMPONENT(Toggle)
  public:
    Event<bool> onValueChanged;
    Graphic* graphic = nullptr;
    ToggleGroup* group = nullptr;

    bool isOn() const { return on_; }
    // Sets the state and raises onValueChanged when it changes.
    void SetIsOn(bool on);
    // Sets the state without raising the event.
    void SetIsOnWithoutNotify(bool on);
    void Press(Vec2) override;
    void VisitRefs(const RefVisitor& v) override {
        Selectable::VisitRefs(v);
        v(graphic);
        v(group);
    }

  protected:
    void OnEnable() override { ShowState(); }

  private:
    void ShowState();
    bool on_ = false;
};

class ToggleGroup : public Component {
    LUDO_COMPONENT(ToggleGroup)
  public:
    bool allowSwitchOff = false;
    // Turns off every other toggle of the group.
    void NotifyOn(Toggle* on);
};

}  // namespace engine
