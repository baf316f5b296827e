/*
 * Keeps one message's date and text, shows them in the row, and on a click raises the static
 * OnSelect with itself, so the listener can read both back.
 */
#include "community/PersonalMailItem.h"

#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"

void PersonalMailItem::OnEnable() {
    if (button) clickListener_ = button->onClick.AddListener([this] { OnSelect.Invoke(this); });
}

void PersonalMailItem::OnDisable() {
    if (button) button->onClick.RemoveListener(clickListener_);
}

void PersonalMailItem::SetDate(const std::string& value) {
    date_ = value;
    if (dateText) dateText->SetText(value);
}

void PersonalMailItem::SetMessage(const std::string& value) {
    message_ = value;
    if (messageText) messageText->SetText(value);
}
