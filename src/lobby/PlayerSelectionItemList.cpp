/*
 * Forwards a press of the button to the static onSelect event with the item as its argument,
 * listening only while the component is enabled.
 */
#include "lobby/PlayerSelectionItemList.h"

#include "platform/engine/ui/Button.h"

void PlayerSelectionItemList::OnEnable() {
    if (!button) return;
    clickListener_ = button->onClick.AddListener([this] { onSelect.Invoke(this); });
}

void PlayerSelectionItemList::OnDisable() {
    if (button && clickListener_ != 0) button->onClick.RemoveListener(clickListener_);
    clickListener_ = 0;
}
