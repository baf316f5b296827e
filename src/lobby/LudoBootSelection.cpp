/*
 * Writes an entry's fee and prize when it is enabled and relays its button's presses, with itself
 * as the argument, through one static event shared by the entries, until it is disabled.
 */
#include "lobby/LudoBootSelection.h"

#include <string>

#include "lobby/TableSelectionRules.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "util/FormattedString.h"

void LudoBootSelection::SetUserCount(int count) {
    userCount_ = count;
    SetIsEmpty(count > 0);
    if (userCountText) userCountText->SetText("Players: " + std::to_string(count));
}

void LudoBootSelection::SetIsEmpty(bool value) {
    isEmpty_ = value;
    if (emptyObject) emptyObject->SetActive(value);
}

void LudoBootSelection::OnEnable() {
    // Changes to boot and win after enabling are not redrawn here, so set them first.
    if (bootText) bootText->SetText(GeneralNumberText(boot));
    // Prizes are money: always two decimals (₹1.80, not ₹1.8).
    if (winText) winText->SetText(util::FormatFixed(win, 2));
    if (button) clickListener_ = button->onClick.AddListener([this] { bootSelection.Invoke(this); });
}

void LudoBootSelection::OnDisable() {
    if (button && clickListener_ != 0) button->onClick.RemoveListener(clickListener_);
    clickListener_ = 0;
}
