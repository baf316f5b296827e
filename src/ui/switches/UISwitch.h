#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ui/Event.h"
#include "ui/bind/uVar.h"
#include "util/CommonHost.h"

class UISwitch;
class UISwitchGroup;

// What a tap on a switch does.
enum class OnClickAction { Toggle = 0, SetOn = 1, SetOff = 2, DoNothing = 3 };

// The visible effect of a switch, as a component on the switch's object.
class UISwitchExtension : public engine::Component {
  public:
    virtual void Init(UISwitch* /*sw*/) {}
    virtual void OnSwitchValChanged(bool isOn) = 0;
};

// The client's on/off control: a state, an optional radio group, and extensions on the same
// object that show the state. A Button on the object makes it tappable. A bindable flag can
// drive it (it is a handler of uBool).
//
//     auto* sw = tab->AddComponent<UISwitch>();
//     sw->group = tabs;                       // radio behaviour
//     tab->AddComponent<UISwExtObject>()->OnObject = page;
//     sw->Switched.AddListener([](bool on) { ... });
class UISwitch : public engine::Component, public IuVarHandler<bool> {
    LUDO_COMPONENT(UISwitch)
  public:
    UISwitchGroup* group = nullptr;
    OnClickAction onClick = OnClickAction::Toggle;
    std::vector<UISwitchExtension*> extensions;
    bool init = false;
    engine::Event<> SwitchedOn;
    engine::Event<> SwitchedOff;
    engine::Event<bool> Switched;
    engine::Event<UISwitch*, bool> ThisSwitched;
    // Raised only while the switch's object is shown in the scene.
    engine::Event<bool> SwitchedActively;

    UISwitch() = default;
    UISwitch(const UISwitch& other);

    bool isOn() const { return _isOn; }
    // Through the group when there is one; otherwise SetInternal.
    void Set(bool on);
    void Toggle() { Set(!isOn()); }
    void Handle(const bool& value) override { Set(value); }
    // Joins the group, collects and initialises the extensions and shows the state. Once.
    void Init();
    // Collects the extensions again and hands them the state.
    void UpdateSwitch();
    // Stores the state, updates the extensions and raises the callbacks (even when unchanged).
    void SetInternal(bool on);
    // Stores the state without telling anyone (an extension restoring it during Init).
    void SetStateSilently(bool on) { _isOn = on; }
    // What a tap does.
    virtual void OnClick();

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    bool _isOn = false;

  private:
    int buttonListener_ = 0;
    // The group joined, checked before leaving it (the group may go first).
    ComponentRef<UISwitchGroup> joined_;
};

// A radio group of switches; with a default switch, one switch is always on.
class UISwitchGroup : public engine::Component {
    LUDO_COMPONENT(UISwitchGroup)
  public:
    std::vector<UISwitch*> switches;
    UISwitch* defaultSwitch = nullptr;

    void AddSwitch(UISwitch* s);
    void RemoveSwitch(UISwitch* s);
    void SwitchSet(UISwitch* s, bool on);
    void OnSwitchOn(UISwitch* s);
    void OnSwitchOff(UISwitch* s);
    // The first switch that is on, else the default.
    UISwitch* GetSelectedSwitch() const;
    void VisitRefs(const engine::RefVisitor& v) override {
        for (auto*& s : switches) v(s);
        v(defaultSwitch);
    }

  protected:
    void OnEnable() override;
};
