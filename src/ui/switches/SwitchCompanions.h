#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "ui/switches/UISwitch.h"

namespace engine {
class GameObject;
class Toggle;
}  // namespace engine
class Panel;

// Switches its switch on while enabled and off while disabled.
class UISwExtToggleOnActive : public engine::Component {
    LUDO_COMPONENT(UISwExtToggleOnActive)
  public:
    UISwitch* sw = nullptr;
    void VisitRefs(const engine::RefVisitor& v) override { v(sw); }

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

// Applies an action to a switch (the one on the same object when not set) when enabled and
// when disabled.
class UISwitchObjectToggle : public engine::Component {
    LUDO_COMPONENT(UISwitchObjectToggle)
  public:
    UISwitch* targetSwitch = nullptr;
    OnClickAction enableAction = OnClickAction::SetOn;
    OnClickAction disableAction = OnClickAction::SetOff;
    static void Apply(UISwitch* sw, OnClickAction action);
    void VisitRefs(const engine::RefVisitor& v) override { v(targetSwitch); }

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

// Keeps the drawing order of tab headers: when one of its switches turns on, the parents of the
// listed objects go to the front of their siblings (from the last entry to the first), then the
// parent of the switch that turned on is drawn last.
class UISwGrpExtHirarchy : public engine::Component {
    LUDO_COMPONENT(UISwGrpExtHirarchy)
  public:
    struct Entry {
        UISwitch* lsw = nullptr;
        UISwitch* sw = nullptr;
        engine::GameObject* tr = nullptr;
    };
    std::vector<Entry> switches;
    void Arrange(UISwitch* turnedOn);
    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    std::vector<std::pair<UISwitch*, int>> listeners_;
};

// A switch that mirrors a panel: its state follows the panel's, and a tap opens, closes (at
// once) or toggles the panel instead of switching itself.
class PanelSwitch : public UISwitch {
    LUDO_COMPONENT(PanelSwitch)
  public:
    enum class Action { Activate = 0, Deactivate = 1, Toggle = 2 };
    Panel* panel = nullptr;
    Action action = Action::Activate;
    void OnClick() override;
    void VisitRefs(const engine::RefVisitor& v) override {
        UISwitch::VisitRefs(v);
        v(panel);
    }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    int activated_ = 0;
    int deactivated_ = 0;
};

// Shows each element while its toggle is on (hidden first, so that it restarts).
class ToggleElements : public engine::Component {
    LUDO_COMPONENT(ToggleElements)
  public:
    struct Entry {
        engine::Toggle* toggle = nullptr;
        engine::GameObject* element = nullptr;
    };
    std::vector<Entry> toggleElements;
    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    std::vector<int> listeners_;
};

// Shows exactly one child of its object.
class ChildToggler : public engine::Component {
    LUDO_COMPONENT(ChildToggler)
  public:
    // Hides all children and shows child `i` (clamped to 0 … child count; the count shows none).
    void ToggleAtIndex(int i);
    void ToggleRandom();
    // Shows `child` alone; nothing for an object that is not a child.
    void ToggleChild(engine::GameObject* child);
};
