/*
 * Holds the values of one calendar day and mirrors each into its widget as it is set; a missing
 * widget is skipped but the value is still kept. A click is passed on through the static OnCollect
 * event, whatever the day's state.
 */
#include "community/DailyLoginItem.h"

#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"

void DailyLoginItem::OnEnable() {
    if (button) clickListener_ = button->onClick.AddListener([this] { OnCollect.Invoke(this); });
}

void DailyLoginItem::OnDisable() {
    if (button) button->onClick.RemoveListener(clickListener_);
}

void DailyLoginItem::SetDay(int value) {
    day_ = value;
    if (dayText) dayText->SetText(std::to_string(value));
}

void DailyLoginItem::SetBonus(int value) {
    bonus_ = value;
    if (bonusText) bonusText->SetText(std::to_string(value) + " Coins");
}

void DailyLoginItem::SetCanCollec(bool value) {
    canCollec_ = value;
    if (collectObject) collectObject->SetActive(value);
}

void DailyLoginItem::SetIsCollected(bool value) {
    isCollected_ = value;
    if (collectedObject) collectedObject->SetActive(value);
}

void DailyLoginItem::ShowTimer(long long remainingTime) {
    remainingTime_ = remainingTime;
    if (!timerText) return;
    // Rounds up to whole minutes: 61 seconds give 120 / 60 = 2, shown as "in 0h 2m", and zero or
    // less gives "in 0h 0m".
    const long long minutes = (remainingTime > 0 ? remainingTime + 59 : 0) / 60;
    timerText->SetText("in " + std::to_string(minutes / 60) + "h " + std::to_string(minutes % 60) + "m");
    timerText->gameObject()->SetActive(true);
}
