/*
 * Forwards the button's click as onSelect while enabled; a listener id of 0 means none is
 * registered.
 */
#include "lobby/GameSelectionItem.h"

#include "platform/engine/ui/Button.h"

void GameSelectionItem::OnEnable() {
    if (!button) return;
    clickListener_ = button->onClick.AddListener([this] { onSelect.Invoke(this); });
}

void GameSelectionItem::OnDisable() {
    if (button && clickListener_ != 0) button->onClick.RemoveListener(clickListener_);
    clickListener_ = 0;
}
