/*
 * Forwards button clicks as the shared selection event; the listener lives only from enable to
 * disable, so re-enabling does not double it.
 */
#include "game/session/EmojiItem.h"

#include "platform/engine/ui/Button.h"

void EmojiItem::VisitRefs(const engine::RefVisitor& v) { v(button); }

void EmojiItem::OnEnable() {
    if (button) clickListener_ = button->onClick.AddListener([this] { onSelected.Invoke(this); });
}

void EmojiItem::OnDisable() {
    if (button && clickListener_) button->onClick.RemoveListener(clickListener_);
    clickListener_ = 0;
}
