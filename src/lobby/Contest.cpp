/*
 * Drives the contest list and the join conversation with the server. Requests go out through
 * ServerLink::CallExtension, whose callback here deals only with errors; the answers come back
 * through one response listener that picks the handler by command name. A chosen row sets
 * tourName, the dialog's button sends it, and isJoining marks the time until an answer, an error
 * or a fresh list ends the wait. The loading entry kProcess is shared by listing and joining.
 */
#include "lobby/Contest.h"

#include <algorithm>

#include "core/ServerLink.h"
#include "lobby/ContestItem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "services/LoadingIndicator.h"
#include "services/Popup.h"
#include "ui/panels/Panel.h"
#include "util/JsonRead.h"
#include "util/SessionRecords.h"

namespace {

// Folds only the letters A to Z, independent of locale, so "Cup1" equals "cUP1". The four-iterator
// form of std::equal also makes keys of different length unequal instead of reading past the
// shorter one.
bool SameKey(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

}  // namespace

// Fills a local object and moves it out at the end, so *out is untouched when this returns false.
bool TournamentDetail::FromText(const std::string& text, TournamentDetail* out) {
    const nlohmann::json j = json_read::Parse(text);
    if (!j.is_object()) return false;
    TournamentDetail d;
    json_read::Field(j, "key", d.key);
    json_read::Field(j, "startTimeRemaining", d.startTimeRemaining);
    json_read::Field(j, "entryFee", d.entryFee);
    json_read::Field(j, "totalTime", d.totalTime);
    json_read::Field(j, "totalPlayer", d.totalPlayer);
    json_read::Field(j, "totalWinner", d.totalWinner);
    json_read::Field(j, "isRunning", d.isRunning);
    json_read::Field(j, "joinedPlayers", d.joinedPlayers);
    if (const nlohmann::json* prizes = json_read::Find(j, "winAmount"); prizes && prizes->is_array()) {
        for (const nlohmann::json& p : *prizes) {
            // Entries that are not numbers are dropped and the rest close up: [50, "x", 20]
            // becomes {50, 20}.
            if (p.is_number()) d.winAmount.push_back(p.get<double>());
        }
    }
    // The key identifies a row on later lists and is what JoinTour sends, so an entry without one
    // is unusable.
    if (d.key.empty()) return false;
    *out = std::move(d);
    return true;
}

void Contest::VisitRefs(const engine::RefVisitor& v) {
    v(tournamentButton);
    v(tournamentParent);
    v(contestItem);
    v(processingObject);
    v(entryFreeText);
    v(joinNowObject);
    v(joinNowButton);
}

// The listeners are registered before the first request goes out, so its answer finds a handler.
// The returned ids are kept because OnDisable needs them to remove exactly these listeners.
void Contest::OnEnable() {
    if (tournamentButton) refreshListener_ = tournamentButton->onClick.AddListener([this] { OnGetTournament(); });
    if (joinNowButton) joinListener_ = joinNowButton->onClick.AddListener([this] { JoinTour(); });
    selectedListener_ =
        ContestItem::onContestSelected.AddListener([this](ContestItem* row) { OnTournamentSelected(row); });
    responseListener_ = ServerLink::ExtensionResponseReceived.AddListener(
        [this](const std::string& cmd, const gs::Params& params, const gs::RoomPtr&) {
            if (cmd == kListCommand) HandleGetTrounament(params);
            if (cmd == kJoinCommand) HandleTournament(params);
            if (cmd == kResultCommand) HandleContestJoin(params);
        });
    LoadingIndicator::StaticInstance()->AddProccess(kProcess, "HIDDEN");
    OnGetTournament();
}

void Contest::OnDisable() {
    if (tournamentButton) tournamentButton->onClick.RemoveListener(refreshListener_);
    if (joinNowButton) joinNowButton->onClick.RemoveListener(joinListener_);
    ContestItem::onContestSelected.RemoveListener(selectedListener_);
    ServerLink::ExtensionResponseReceived.RemoveListener(responseListener_);
    // A list that never came must not leave the lobby behind the loading veil.
    if (LoadingIndicator* loading = LoadingIndicator::StaticInstance(); loading && !isJoining) {
        loading->RemoveProccess(kProcess);
    }
}

// Success is handled in HandleGetTrounament when the list arrives. The error callback captures
// nothing, so it does not depend on this panel still existing.
void Contest::OnGetTournament() {
    ServerLink::CallExtension(kListCommand, gs::Params(), ServerLink::currentRoom(), {}, [](const std::string& error) {
        LoadingIndicator::StaticInstance()->RemoveProccess(kProcess);
        Popup::ShowWarning(error);
    });
}

std::vector<ContestItem*> Contest::Rows() const {
    std::vector<ContestItem*> rows;
    if (!tournamentParent) return rows;
    for (std::size_t i = 1; i < tournamentParent->childCount(); ++i) {
        engine::GameObject* child = tournamentParent->GetChild(i);
        if (child->destroyed()) continue;
        if (auto* row = child->GetComponent<ContestItem>()) rows.push_back(row);
    }
    return rows;
}

// Does nothing unless a join is pending, so an ordinary refresh leaves an open join dialog alone.
void Contest::ClosePendingJoin() {
    if (!isJoining) return;
    if (joinNowObject && joinNowObject->gameObject()->activeSelf()) joinNowObject->Deactivate();
    if (processingObject) processingObject->SetActive(false);
    isJoining = false;
}

void Contest::RemoveRowsNotIn(const std::vector<TournamentDetail>& contests) {
    // Rows() returns a separate vector, so detaching a row inside the loop does not shift the
    // sequence being walked.
    for (ContestItem* row : Rows()) {
        const bool listed = std::any_of(contests.begin(), contests.end(),
                                        [&](const TournamentDetail& d) { return SameKey(d.key, row->name); });
        if (listed) continue;
        engine::GameObject* object = row->gameObject();
        // Detached first so that the row leaves the list at once, even if its destruction takes
        // effect later.
        object->SetParent(nullptr);
        engine::Destroy(object);
    }
}

void Contest::HandleGetTrounament(const gs::Params& params) {
    ClosePendingJoin();
    std::vector<TournamentDetail> contests;
    // An answer without "d" counts as an empty list, which removes every row.
    for (const std::string& text : params.GetUtfStringArray("d").ValueOr({})) {
        TournamentDetail d;
        if (TournamentDetail::FromText(text, &d)) {
            contests.push_back(std::move(d));
        } else {
            engine::Log::Warning("contest list: an entry is not a contest: " + text);
        }
    }
    RemoveRowsNotIn(contests);
    // Cheapest first, with equal fees in the server's order. This sets the order in which new rows
    // are created; rows already on screen are not moved.
    std::stable_sort(contests.begin(), contests.end(),
                     [](const TournamentDetail& a, const TournamentDetail& b) { return a.entryFee < b.entryFee; });
    for (TournamentDetail& d : contests) {
        // Read anew for each contest, so a key that appears twice in one answer finds the row made
        // for its first entry instead of getting a second row.
        const std::vector<ContestItem*> rows = Rows();
        auto existing =
            std::find_if(rows.begin(), rows.end(), [&](const ContestItem* row) { return SameKey(row->name, d.key); });
        if (existing != rows.end()) {
            (*existing)->SetJoinedPlayers(std::move(d.joinedPlayers));
            continue;
        }
        if (!contestItem || !tournamentParent) continue;
        engine::GameObject* object =
            engine::Engine::Current()->Instantiate(*contestItem->gameObject(), tournamentParent);
        auto* row = object->GetComponent<ContestItem>();
        // The name must be set before the next pass, which looks rows up by it. startTimeRemaining
        // and totalTime must be set before OnStartTimer, which computes the countdown from both.
        row->name = d.key;
        row->startTimeRemaining = d.startTimeRemaining;
        row->SetEntryFee(d.entryFee);
        row->totalTime = d.totalTime;
        row->SetTotalPlayer(d.totalPlayer);
        row->totalWinner = d.totalWinner;
        row->SetWinAmount(std::move(d.winAmount));
        row->SetJoinedPlayers(std::move(d.joinedPlayers));
        row->OnStartTimer();
        // Shown last, when all labels are filled, because the template it was copied from is kept
        // hidden.
        object->SetActive(true);
    }
    RemoveRowsNotIn(contests);
    LoadingIndicator::StaticInstance()->RemoveProccess(kProcess);
}

// Only remembers the contest and opens the dialog; nothing is sent until JoinTour.
void Contest::OnTournamentSelected(ContestItem* row) {
    if (!row) return;
    if (entryFreeText) entryFreeText->SetText("Entry Fee " + std::to_string(row->entryFee()));
    tourName = row->name;
    if (joinNowObject) joinNowObject->Activate();
}

void Contest::JoinTour() {
    // Blocks a second press while the first is unanswered, and a press before any row was
    // selected.
    if (isJoining || tourName.empty()) return;
    LoadingIndicator::StaticInstance()->AddProccess(kProcess, "HIDDEN");
    gs::Params params;
    params.SetUtfString("n", tourName);
    isJoining = true;
    if (processingObject) processingObject->SetActive(true);
    // isJoining and the loading entry are set before the call, so an error reported during the
    // call still finds them and can undo them.
    ServerLink::CallExtension(kJoinCommand, params, ServerLink::currentRoom(), {},
                              [self = ComponentRef<Contest>(this)](const std::string& error) {
                                  LoadingIndicator::StaticInstance()->RemoveProccess(kProcess);
                                  if (Contest* contest = self.get()) contest->ClosePendingJoin();
                                  Popup::ShowWarning(error);
                              });
}

void Contest::HandleTournament(const gs::Params& params) {
    // A missing "status" counts as a refusal.
    if (params.GetBool("status").ValueOr(false)) {
        // The room name has to be stored before the scene load starts, since the new scene is
        // opened for that room.
        GameStats::roomToJoin = params.GetUtfString("gamename").ValueOr("");
        engine::Log::Debug("joining contest room " + GameStats::roomToJoin);
        UserStats::stopwatch.Restart();
        engine::Engine::Current()->LoadSceneAsync(kScene);
    } else {
        // A refusal frees the screen and says why when the server gave a reason.
        LoadingIndicator::StaticInstance()->RemoveProccess(kProcess);
        if (auto message = params.GetUtfString("m"); message && !message->empty()) Popup::ShowWarning(*message);
    }
    // Runs for both outcomes, so the dialog and the processing mark close after an accepted join
    // too.
    ClosePendingJoin();
}

// Speaks up only on failure: a true "s" needs no action here, while false or missing hides the
// processing mark and asks the user to pick another contest.
void Contest::HandleContestJoin(const gs::Params& params) {
    if (params.GetBool("s").ValueOr(false)) return;
    if (processingObject) processingObject->SetActive(false);
    Popup::Show("Warning", kNoOpponents, "Ok", [] { Popup::Dismiss(); });
}
