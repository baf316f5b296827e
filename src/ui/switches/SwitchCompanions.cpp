/*
 * Small components that tie switches, toggles, panels and objects together. Some act directly when
 * enabled or disabled; others add listeners in OnEnable and keep the ids, which OnDisable needs to
 * remove them again.
 */
#include "ui/switches/SwitchCompanions.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Toggle.h"
#include "ui/panels/Panel.h"
#include "util/Rand.h"

void UISwExtToggleOnActive::OnEnable() {
    if (sw) sw->Set(true);
}

void UISwExtToggleOnActive::OnDisable() {
    if (sw) sw->Set(false);
}

void UISwitchObjectToggle::Apply(UISwitch* sw, OnClickAction action) {
    if (!sw) return;
    switch (action) {
        case OnClickAction::Toggle:
            sw->Toggle();
            break;
        case OnClickAction::SetOn:
            sw->Set(true);
            break;
        case OnClickAction::SetOff:
            sw->Set(false);
            break;
        case OnClickAction::DoNothing:
            break;
    }
}

void UISwitchObjectToggle::OnEnable() {
    // The switch found is stored, so OnDisable acts on the same one. If there is none, Apply
    // ignores the null.
    if (!targetSwitch) targetSwitch = GetComponent<UISwitch>();
    Apply(targetSwitch, enableAction);
}

void UISwitchObjectToggle::OnDisable() { Apply(targetSwitch, disableAction); }

void UISwGrpExtHirarchy::VisitRefs(const engine::RefVisitor& v) {
    for (auto& e : switches) {
        v(e.lsw);
        v(e.sw);
        v(e.tr);
    }
}

void UISwGrpExtHirarchy::OnEnable() {
    for (const Entry& e : switches) {
        if (!e.sw) continue;
        UISwitch* sw = e.sw;
        const int id = sw->SwitchedOn.AddListener([this, sw] { Arrange(sw); });
        // Keeps the switch beside its id, so removal still reaches the right switch if `switches`
        // is edited while enabled.
        listeners_.emplace_back(sw, id);
    }
}

void UISwGrpExtHirarchy::OnDisable() {
    for (auto& [sw, id] : listeners_)
        if (sw) sw->SwitchedOn.RemoveListener(id);
    listeners_.clear();
}

void UISwGrpExtHirarchy::Arrange(UISwitch* turnedOn) {
    // Going backwards leaves the parents in list order, since each move puts one in front of those
    // before it. For sibling parents A, B, C the moves are C, B, A, giving A, B, C; if B's switch
    // turned on, the result is A, C, B.
    for (auto it = switches.rbegin(); it != switches.rend(); ++it)
        if (it->tr && it->tr->parent()) it->tr->parent()->SetAsFirstSibling();
    if (turnedOn && turnedOn->gameObject() && turnedOn->gameObject()->parent())
        turnedOn->gameObject()->parent()->SetAsLastSibling();
}

void PanelSwitch::OnEnable() {
    UISwitch::OnEnable();
    if (!panel) return;
    activated_ = panel->Activated.AddListener([this] { SetInternal(true); });
    deactivated_ = panel->Deactivated.AddListener([this] { SetInternal(false); });
    // The listeners report only later changes, so the panel's present state is copied once here.
    SetInternal(panel->isActive());
}

void PanelSwitch::OnDisable() {
    if (!panel) return;
    panel->Activated.RemoveListener(activated_);
    panel->Deactivated.RemoveListener(deactivated_);
}

// Acts on the panel alone; the switch's own state follows through the Activated and Deactivated
// listeners.
void PanelSwitch::OnClick() {
    if (!panel) return;
    switch (action) {
        case Action::Activate:
            panel->Activate();
            break;
        case Action::Deactivate:
            panel->Deactivate(false);
            break;
        case Action::Toggle:
            if (panel->isActive())
                panel->Deactivate();
            else
                panel->Activate();
            break;
    }
}

void ToggleElements::VisitRefs(const engine::RefVisitor& v) {
    for (auto& e : toggleElements) {
        v(e.toggle);
        v(e.element);
    }
}

void ToggleElements::OnEnable() {
    for (const Entry& e : toggleElements) {
        if (!e.toggle) {
            // A placeholder that keeps `listeners_` index for index with `toggleElements`;
            // OnDisable takes 0 to mean that no listener was added.
            listeners_.push_back(0);
            continue;
        }
        // Copied to a local so that the listener holds the pointer itself, not a reference into
        // the vector.
        engine::GameObject* element = e.element;
        listeners_.push_back(e.toggle->onValueChanged.AddListener([element](bool on) {
            if (!element) return;
            element->SetActive(false);
            element->SetActive(on);
        }));
        if (element) {
            element->SetActive(false);
            element->SetActive(e.toggle->isOn());
        }
    }
}

void ToggleElements::OnDisable() {
    // Pairs entries with ids by position, so the entries must keep their order while enabled. The
    // second bound covers entries added since then, which have no id.
    for (std::size_t i = 0; i < toggleElements.size() && i < listeners_.size(); ++i)
        if (toggleElements[i].toggle && listeners_[i])
            toggleElements[i].toggle->onValueChanged.RemoveListener(listeners_[i]);
    listeners_.clear();
}

void ChildToggler::ToggleAtIndex(int i) {
    engine::GameObject* o = gameObject();
    const int count = static_cast<int>(o->childCount());
    // The upper limit is the count itself, which matches no child: with 3 children, 5 becomes 3
    // and hides them all, while -2 becomes 0 and shows the first.
    i = std::clamp(i, 0, count);
    for (int c = 0; c < count; ++c) o->GetChild(static_cast<std::size_t>(c))->SetActive(c == i);
}

void ChildToggler::ToggleRandom() { ToggleAtIndex(Rand::GetInt(static_cast<int>(gameObject()->childCount()))); }

void ChildToggler::ToggleChild(engine::GameObject* child) {
    // A sibling index counts within the child's own parent, so it is valid here only when that
    // parent is this object.
    if (!child || child->parent() != gameObject()) return;
    ToggleAtIndex(child->GetSiblingIndex());
}
