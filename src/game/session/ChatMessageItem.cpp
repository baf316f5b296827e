/*
 * Passes button clicks on as the shared selection event, adding its listener on enable and
 * removing it on disable so that re-enabling does not double it.
 */
#include "game/session/ChatMessageItem.h"

#include "platform/engine/ui/Button.h"

void ChatMessageItem::VisitRefs(const engine::RefVisitor& v) { v(button); }

void ChatMessageItem::OnEnable() {
    if (button) clickListener_ = button->onClick.AddListener([this] { onSelected.Invoke(this); });
}

void ChatMessageItem::OnDisable() {
    if (button && clickListener_) button->onClick.RemoveListener(clickListener_);
    clickListener_ = 0;
}
