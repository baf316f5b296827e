/*
 * Passes button clicks on to one static event while enabled, so a single listener serves the whole
 * keypad.
 */
#include "wallet/DepositNumberItem.h"

#include "platform/engine/ui/Button.h"

void DepositNumberItem::VisitRefs(const engine::RefVisitor& v) { v(button); }

void DepositNumberItem::OnEnable() {
    if (button) clickListener_ = button->onClick.AddListener([this] { OnNumberSelect.Invoke(this); });
}

void DepositNumberItem::OnDisable() {
    if (button && clickListener_ != 0) button->onClick.RemoveListener(clickListener_);
    // Zero means not subscribed.
    clickListener_ = 0;
}
