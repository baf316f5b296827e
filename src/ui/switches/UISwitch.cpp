/*
 * Holds an on/off state, shows it through the extensions on the same object and raises events for
 * listeners. A tap or a bound flag ends in Set, which asks the group first if there is one; the
 * group then calls SetInternal on its switches, and that never goes back to the group. Init has to
 * run before the state is used, so the entry points call it themselves and repeated calls do
 * nothing.
 */
#include "ui/switches/UISwitch.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"

// Copies the settings and the state only. The init flag, extensions, listeners and joined group
// start empty, so the copy joins the group and collects its own extensions in its own Init.
UISwitch::UISwitch(const UISwitch& other)
    : engine::Component(other),
      IuVarHandler<bool>(other),
      group(other.group),
      onClick(other.onClick),
      _isOn(other._isOn) {}

void UISwitch::VisitRefs(const engine::RefVisitor& v) {
    v(group);
    for (auto*& e : extensions) v(e);
}

void UISwitch::Awake() {
    Init();
    if (auto* button = GetComponent<engine::Button>())
        buttonListener_ = button->onClick.AddListener([this] { OnClick(); });
}

void UISwitch::OnEnable() {
    Init();
    UpdateSwitch();
}

void UISwitch::OnDestroy() {
    // Leaves the group recorded by Init rather than `group`, which may have been reassigned since.
    if (UISwitchGroup* g = joined_.get()) g->RemoveSwitch(this);
}

void UISwitch::Init() {
    if (init) return;
    // Set before the extensions are called, so a nested call to Init returns at once.
    init = true;
    if (group) {
        group->AddSwitch(this);
        joined_ = ComponentRef<UISwitchGroup>(group);
    }
    extensions = gameObject() ? gameObject()->GetComponents<UISwitchExtension>() : std::vector<UISwitchExtension*>{};
    // All extensions initialise before any is shown the state, because an Init may replace _isOn
    // through SetStateSilently.
    for (UISwitchExtension* e : extensions) e->Init(this);
    for (UISwitchExtension* e : extensions) e->OnSwitchValChanged(_isOn);
}

void UISwitch::UpdateSwitch() {
    // Picks up extensions added since Init; these receive the state without their own Init having
    // been called.
    if (gameObject()) extensions = gameObject()->GetComponents<UISwitchExtension>();
    for (UISwitchExtension* e : extensions) e->OnSwitchValChanged(_isOn);
}

void UISwitch::Set(bool on) {
    Init();
    if (group)
        group->SwitchSet(this, on);
    else
        SetInternal(on);
}

void UISwitch::SetInternal(bool on) {
    Init();
    _isOn = on;
    UpdateSwitch();
    // Listeners run after the state is stored and shown, so isOn() already returns the new value
    // for them.
    if (on)
        SwitchedOn.Invoke();
    else
        SwitchedOff.Invoke();
    Switched.Invoke(on);
    ThisSwitched.Invoke(this, on);
    if (gameObject() && gameObject()->activeInHierarchy()) SwitchedActively.Invoke(on);
}

void UISwitch::OnClick() {
    switch (onClick) {
        case OnClickAction::Toggle:
            Set(!_isOn);
            break;
        case OnClickAction::SetOn:
            Set(true);
            break;
        case OnClickAction::SetOff:
            Set(false);
            break;
        case OnClickAction::DoNothing:
            break;
    }
}

void UISwitchGroup::AddSwitch(UISwitch* s) {
    if (s && std::find(switches.begin(), switches.end(), s) == switches.end()) switches.push_back(s);
}

void UISwitchGroup::RemoveSwitch(UISwitch* s) { std::erase(switches, s); }

void UISwitchGroup::SwitchSet(UISwitch* s, bool on) {
    const bool member = std::find(switches.begin(), switches.end(), s) != switches.end();
    if (on) {
        // Turning on a switch that is not a member selects the default instead; without a default
        // nothing changes.
        UISwitch* target = member ? s : defaultSwitch;
        if (!target) return;
        // Walks a copy because SetInternal runs listeners and may let a switch join, which would
        // change the list. The others go off before the target goes on.
        for (UISwitch* other : std::vector<UISwitch*>(switches))
            if (other && other != target) other->SetInternal(false);
        target->SetInternal(true);
        return;
    }
    // Read before SetInternal overwrites it. Turning off the selected switch brings the default
    // on; turning off a member that was already off leaves the selection alone.
    const bool wasOn = s && s->isOn();
    if (s) s->SetInternal(false);
    if ((wasOn || !member) && defaultSwitch) defaultSwitch->SetInternal(true);
}

void UISwitchGroup::OnSwitchOn(UISwitch* s) {
    for (UISwitch* other : std::vector<UISwitch*>(switches))
        if (other && other != s) other->SetInternal(false);
}

void UISwitchGroup::OnSwitchOff(UISwitch* s) {
    for (UISwitch* other : std::vector<UISwitch*>(switches))
        if (other && other != s && other->isOn()) other->SetInternal(false);
}

UISwitch* UISwitchGroup::GetSelectedSwitch() const {
    for (UISwitch* s : switches)
        if (s && s->isOn()) return s;
    return defaultSwitch;
}

void UISwitchGroup::OnEnable() {
    // Each enable of the group returns to the default, dropping an earlier selection among the
    // joined switches.
    if (defaultSwitch) SwitchSet(defaultSwitch, true);
}
