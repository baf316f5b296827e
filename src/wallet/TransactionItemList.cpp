/*
 * Keeps one transaction's values and writes them to the row's views. TransactionHistory creates
 * the row and calls the setters; each stores its value even when the view is missing. A press on
 * the row raises the static OnReplayRequested event, which lets the row ask for a replay without
 * knowing who opens it.
 */
#include "wallet/TransactionItemList.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "util/FormattedString.h"

namespace {

// Ignores case for A to Z only: "FAILED" and "Failure" both match.
bool IsFailed(const std::string& status) {
    std::string lower;
    for (char c : status) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower == "failed" || lower == "failure";
}

}  // namespace

void TransactionItemList::VisitRefs(const engine::RefVisitor& v) {
    v(typeText);
    v(statusText);
    v(dateText);
    v(transactionIdText);
    v(amountText);
    v(debitedIcon);
    v(resultButton);
    v(replayBadge);
}

void TransactionItemList::OnEnable() {
    if (resultButton) {
        clickListener_ = resultButton->onClick.AddListener([this] {
            // The id is read at the press, so it may be set after the row is enabled.
            if (!replayGameId_.empty()) OnReplayRequested.Invoke(replayGameId_);
        });
    }
}

void TransactionItemList::OnDisable() {
    if (resultButton && clickListener_) resultButton->onClick.RemoveListener(clickListener_);
    // 0 stands for "no listener", so a second disable removes nothing.
    clickListener_ = 0;
}

// An empty id makes the row a plain one: the badge is hidden and a press does nothing.
void TransactionItemList::SetReplayGameId(const std::string& gameId) {
    replayGameId_ = gameId;
    if (replayBadge) replayBadge->SetActive(!gameId.empty());
}

void TransactionItemList::SetType(const std::string& value) {
    type_ = value;
    if (typeText) typeText->SetText(value);
}

void TransactionItemList::SetStatus(const std::string& value) {
    status_ = value;
    if (!statusText) return;
    statusText->SetText(value);
    // Other statuses leave the view's colour as it is.
    if (IsFailed(value)) statusText->color = engine::Color{1, 0, 0, 1};
}

void TransactionItemList::SetDate(const std::string& value) {
    date_ = value;
    if (dateText) dateText->SetText(value);
}

void TransactionItemList::SetTransactionId(const std::string& value) {
    transactionId_ = value;
    if (transactionIdText) transactionIdText->SetText("#" + value);
}

void TransactionItemList::SetAmount(double value) {
    amount_ = value;
    if (amountText) amountText->SetText(util::FormatFixed(value, 2));
}

void TransactionItemList::SetDebited(bool value) {
    debited_ = value;
    if (debitedIcon) debitedIcon->SetActive(!value);
}
