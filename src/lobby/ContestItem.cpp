/*
 * Holds one contest's data next to the labels that show it, and decides whether a press on its
 * join button may go further. The setters keep value and label together, and SetJoinedPlayers also
 * works out whether the signed-in user is in. A permitted press is only announced through
 * onContestSelected; the row itself sends nothing.
 */
#include "lobby/ContestItem.h"

#include <algorithm>
#include <numeric>

#include "core/SessionRecords.h"
#include "lobby/TableSelectionRules.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "services/DateTimer.h"
#include "services/Popup.h"
#include "util/FormattedString.h"

// Written out because the unique_ptr timer cannot be copied. timer_ and joinListener_ are left at
// their defaults, as they belong to the source object. A field added to the class must be added
// here too, or rows made from the template lose it.
ContestItem::ContestItem(const ContestItem& other)
    : engine::Component(other),
      name(other.name),
      startTimeRemaining(other.startTimeRemaining),
      totalTime(other.totalTime),
      totalWinner(other.totalWinner),
      isFound(other.isFound),
      timerText(other.timerText),
      entryFeeText(other.entryFeeText),
      totalPlayerText(other.totalPlayerText),
      totalWinningText(other.totalWinningText),
      joinedPlayerText(other.joinedPlayerText),
      joinedButton(other.joinedButton),
      join(other.join),
      entryFee_(other.entryFee_),
      totalPlayer_(other.totalPlayer_),
      winAmount_(other.winAmount_),
      joinedPlayers_(other.joinedPlayers_) {}

ContestItem::~ContestItem() = default;

void ContestItem::VisitRefs(const engine::RefVisitor& v) {
    v(timerText);
    v(entryFeeText);
    v(totalPlayerText);
    v(totalWinningText);
    v(joinedPlayerText);
    v(joinedButton);
    v(join);
}

void ContestItem::OnEnable() {
    if (join) joinListener_ = join->onClick.AddListener([this] { JoinContest(); });
}

void ContestItem::OnDisable() {
    if (join) join->onClick.RemoveListener(joinListener_);
}

void ContestItem::SetEntryFee(int fee) {
    entryFee_ = fee;
    // Zero and negative fees both read "Free".
    if (entryFeeText) entryFeeText->SetText(fee <= 0 ? "Free" : std::to_string(fee));
}

std::string ContestItem::BattleText(int players) {
    const std::string side = std::to_string(players - 1);
    return side + "v" + side + " BATTLE";
}

void ContestItem::SetTotalPlayer(int players) {
    totalPlayer_ = players;
    if (totalPlayerText) totalPlayerText->SetText(BattleText(players));
}

void ContestItem::SetWinAmount(std::vector<double> prizes) {
    winAmount_ = std::move(prizes);
    // The 0.0 makes the sum a double; with a plain 0, prizes of 12.5 and 7.5 would add up to 19
    // instead of 20.
    const double total = std::accumulate(winAmount_.begin(), winAmount_.end(), 0.0);
    if (totalWinningText) totalWinningText->SetText(util::FormatFixed(total, 2));
}

void ContestItem::SetJoinedPlayers(std::vector<std::string> players) {
    joinedPlayers_ = std::move(players);
    if (joinedPlayerText) joinedPlayerText->SetText(std::to_string(joinedPlayers_.size()));
    const std::string me = UserStats::userDetail ? UserStats::userDetail->username : "";
    if (!me.empty() && std::find(joinedPlayers_.begin(), joinedPlayers_.end(), me) != joinedPlayers_.end()) {
        isFound = true;
    }
    if (joinedButton) joinedButton->SetActive(isFound);
}

// With totalTime 300 and startTimeRemaining 120 the timer gets 300 and 180, which lie 120 seconds
// apart. A second call reuses the same timer.
void ContestItem::OnStartTimer() {
    if (!timer_) timer_ = std::make_unique<DateTimer>();
    timer_->addSeconds = totalTime;
    timer_->reminingSeconds = totalTime - startTimeRemaining;
    timer_->Run(timerText, "", nullptr);
}

// Membership is checked first, so a joined user who is now short of money is still told about
// being in.
void ContestItem::JoinContest() {
    if (isFound) {
        Popup::Show("warning", kAlreadyJoined, "Ok", [] { Popup::Dismiss(); });
        return;
    }
    // Both parts of the money count. Without a user record the balance is 0, which only admits
    // free contests; a balance equal to the fee is enough.
    const double balance =
        UserStats::userDetail ? UserStats::userDetail->amount + UserStats::userDetail->withdrawAmount : 0;
    if (balance < entryFee_) {
        Popup::Show("warning", kInsufficient, "Ok", [] { Popup::Dismiss(); });
        return;
    }
    onContestSelected.Invoke(this);
}
