/*
 * Reports a preset amount through one event shared by all instances, from a toggle or from a
 * button listened to only while enabled.
 */
#include "wallet/DepositItemList.h"

#include "platform/engine/ui/Button.h"

void DepositItemList::VisitRefs(const engine::RefVisitor& v) { v(button); }

void DepositItemList::OnEnable() {
    if (button) clickListener_ = button->onClick.AddListener([this] { onselected.Invoke(value); });
}

void DepositItemList::OnDisable() {
    if (button && clickListener_ != 0) button->onClick.RemoveListener(clickListener_);
    // Zero means no listener, so a repeated disable removes nothing.
    clickListener_ = 0;
}

void DepositItemList::OnToggle(bool on) {
    // Switching a toggle off is not a choice.
    if (on) onselected.Invoke(value);
}
