/*
 * Builds the result screen along two separate paths. GameRoom::onWinner leads to OnServerWin,
 * which sorts the LoadWinData lists by place, fills the rows and the local summary, and starts the
 * timed return to the lobby. GameController::OnPlayerWin leads to OnPlayerWin, which reads the
 * finishing places from the seats and starts no timer. Both make their rows with MakeRow and end
 * in OnGameWinnerDeclare, which clears isGameRunning and opens the popup. The onWinner event
 * carries no data, so LoadWinData has to be filled before it is raised.
 */
#include "game/session/OnWinner.h"

#include <algorithm>

#include "game/board/BoardHooks.h"
#include "game/board/BoardSupport.h"
#include "game/board/GameController.h"
#include "game/board/Player.h"
#include "game/session/GameEventHandler.h"
#include "game/session/GameRecords.h"
#include "game/session/GameRoom.h"
#include "game/session/SessionSupport.h"
#include "game/session/WinnerItemList.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/ParticleSystem.h"
#include "platform/engine/ui/Text.h"
#include "util/FormattedString.h"

using session_support::At;

namespace {

constexpr double kLeaveSeconds = 5;

// One line of the online result. A row left at its defaults has place 0 and no name, so it can
// match neither the local player nor first place in OnServerWin.
struct ResultRow {
    std::string username;
    double amount = 0;
    int place = 0;
    int avatar = 0;
    std::string nickName;
};

int OwnAvatar() { return UserStats::userDetail ? UserStats::userDetail->avatar : 0; }

}  // namespace

void OnWinner::VisitRefs(const engine::RefVisitor& v) {
    v(rowTemplate);
    v(parent);
    v(winPopup);
    v(menuButton);
    for (auto*& s : system) v(s);
    for (auto*& p : players) v(p);
    v(youWin);
    v(youLoose);
    v(wonText);
    v(myRankText);
    v(winnerNameText);
    v(winnerItemList);
}

void OnWinner::OnEnable() {
    winner_.Set(GameRoom::onWinner, [this] { OnServerWin(); });
    localWin_.Set(GameController::OnPlayerWin,
                  [this](const std::string& name, int count, TokenColor colour) { OnPlayerWin(name, count, colour); });
    if (menuButton) menuListener_ = menuButton->onClick.AddListener([this] { OnBackToLobby(); });
    isGameRunning = true;
    // The hook reads the static flag and captures no component, so board code gets the current
    // value at each call.
    BoardHooks::isGameRunning = [] { return isGameRunning; };
}

void OnWinner::OnDisable() {
    winner_.Reset();
    localWin_.Reset();
    // The button keeps its listeners by id, and menuListener_ is 0 while none is registered.
    if (menuButton && menuListener_) menuButton->onClick.RemoveListener(menuListener_);
    menuListener_ = 0;
    // Ends the wait in LeaveAfterResult, so a disabled result screen does not load the lobby
    // later.
    leave_.Stop(*this);
    BoardHooks::isGameRunning = nullptr;
}

// On engine shutdown objects are destroyed without OnDisable, so the hook is cleared here. An
// active winner_ shows that this instance is still enabled; a copy that was never enabled has an
// empty subscription and leaves another instance's hook alone.
OnWinner::~OnWinner() {
    if (winner_.active()) BoardHooks::isGameRunning = nullptr;
}

// Returns null when the engine, template or parent is absent, and callers then skip that row. The
// template is hidden, so the copy has to be switched on.
WinnerItemList* OnWinner::MakeRow() {
    engine::Engine* engine = engine::Engine::Current();
    if (!engine || !rowTemplate || !parent) return nullptr;
    engine::GameObject* row = engine->Instantiate(*rowTemplate, parent);
    row->SetName(rowTemplate->name() + " (" + std::to_string(++rowsMade_) + ")");
    row->SetActive(true);
    return row->GetComponent<WinnerItemList>();
}

void OnWinner::OnServerWin() {
    engine::Engine* engine = engine::Engine::Current();
    // Removes the rows of an earlier result from the back and keeps child 0: with four children it
    // destroys 3, 2 and 1.
    if (parent && engine)
        for (std::size_t i = parent->childCount(); i > 1; --i) engine->Destroy(parent->GetChild(i - 1));
    rowsMade_ = 0;

    // Ordered by place; entries with the same place keep their order, places outside 1 … N are
    // dropped and leave empty rows at the end.
    const std::size_t n = LoadWinData::username.size();
    std::vector<ResultRow> rows(n);
    std::size_t filled = 0;
    // One pass per place keeps ties in server order: winnerCount {2, 1, 1} gives the entries 1, 2,
    // 0. At supplies a default when one of the parallel lists is shorter than the name list.
    for (int place = 1; place <= static_cast<int>(n); ++place) {
        for (std::size_t i = 0; i < n && filled < n; ++i) {
            if (At(LoadWinData::winnerCount, i) != place) continue;
            rows[filled++] = {LoadWinData::username[i], At(LoadWinData::amount, i), place, At(LoadWinData::avatar, i),
                              At(LoadWinData::nickName, i)};
        }
    }

    const std::string local = board_support::LocalUserName();
    bool won = false;
    int myPlace = 0;
    double myAmount = 0;
    std::string winnerName;
    for (const ResultRow& row : rows) {
        // Winning depends on the amount, not on the place: second place with an amount of 50
        // counts as won, first place with 0 does not. If the local name is not in the list, won
        // stays false and the rank shows as 0.
        if (!row.username.empty() && row.username == local) {
            won = row.amount > 0;
            myPlace = row.place;
            myAmount = row.amount;
        }
        if (row.place == 1) {
            winnerName = row.username;
            if (winnerNameText) winnerNameText->text = row.username;
        }
        if (WinnerItemList* item = MakeRow()) {
            item->SetUsername(row.nickName);
            item->SetWinPlace(row.place);
            item->SetAmount(row.amount);
            item->SetAvatar(row.avatar);
        }
    }
    if (myRankText) myRankText->text = "Your Rank -  " + std::to_string(myPlace);
    if (winnerItemList) {
        winnerItemList->SetWinPlace(myPlace);
        winnerItemList->SetUsername(won ? "Congratulations,\nyou won!" : "Oops, you lose!");
        winnerItemList->SetAmount(myAmount);
        winnerItemList->SetAvatar(OwnAvatar());
    }
    if (won) {
        board_support::PlaySfx("win");
        board_support::Vibrate();
        if (youWin) youWin->SetActive(true);
        if (youLoose) youLoose->SetActive(false);
        if (wonText) wonText->text = "You have won \u20B9" + util::FormatFixed(myAmount, 2);
        for (engine::ParticleSystem* particles : system) {
            if (!particles) continue;
            particles->gameObject()->SetActive(true);
            particles->Play();
        }
    } else {
        board_support::PlaySfx("lost");
        board_support::Vibrate();
        if (youWin) youWin->SetActive(false);
        if (youLoose) youLoose->SetActive(true);
        if (wonText) wonText->text = "You Lost. Better Luck Next Time";
    }
    board_support::DesignEvent("Winner ", 0, {{"Winner Name", winnerName}});
    OnGameWinnerDeclare();
    leave_.Start(*this, LeaveAfterResult());
}

// Runs on leave_ and ends in the same call as the menu button.
engine::Routine OnWinner::LeaveAfterResult() {
    co_await engine::WaitForSeconds(kLeaveSeconds);
    board_support::DesignEvent("Winner leave", 0);
    GameEventHandler::LeaveToLobby();
}

void OnWinner::OnPlayerWin(const std::string& /*userName*/, int /*winnerCount*/, TokenColor /*color*/) {
    // The result shows at the first finish of a two- or three-player game, and at the third of a
    // four-player game; the rows follow the seats, each with its finishing place.
    int winners = 0;
    // The event's arguments are ignored and the winners are counted from the seats, so a seat must
    // already report isWinner when the event is raised. The test for an exact count stops later
    // finishes from adding the rows again: in a three-player game the second finish gives 2, not
    // 1, and returns.
    for (Player* p : players)
        if (p && p->isWinner()) ++winners;
    const int needed = UserStats::totalPlayer == TotalPlayer::FOUR ? 3 : 1;
    if (winners != needed) return;
    for (Player* p : players) {
        if (!p || p->username().empty() || !p->isWinner()) continue;
        if (WinnerItemList* item = MakeRow()) {
            item->SetUsername(p->nickName());
            item->SetWinPlace(p->rank);
            item->SetTokenColor(p->color_);
            item->SetAvatar(p->avatar());
        }
    }
    OnGameWinnerDeclare();
}

void OnWinner::OnBackToLobby() { GameEventHandler::LeaveToLobby(); }

// Shared end of both result paths; clearing the flag is what BoardHooks::isGameRunning reports to
// the board.
void OnWinner::OnGameWinnerDeclare() {
    isGameRunning = false;
    if (winPopup && !winPopup->activeSelf()) winPopup->SetActive(true);
}
