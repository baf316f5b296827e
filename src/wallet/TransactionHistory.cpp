/*
 * Turns the server's transaction lists into pages of rows. An answer arrives through
 * LobbyManager's event, HandleTransaction stores its four lists in static members, and
 * OnDropDownValueSelected rebuilds the rows from them, so a change of filter needs no new request.
 * Paging only switches existing rows on and off: ShowPage must run after rows are added or
 * destroyed, because page_, the page text and the buttons depend on their number. A pressed game
 * row comes back through TransactionItemList's static event and loads the replay scene.
 */
#include "wallet/TransactionHistory.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "lobby/LobbyManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Text.h"
#include "platform/gameserver/Params.h"
#include "util/JsonRead.h"
#include "util/SessionRecords.h"
#include "wallet/TransactionItemList.h"

namespace {

// Changes only A to Z, so "Games" becomes "games"; other bytes, such as those of UTF-8 letters,
// pass unchanged.
std::string Lower(const std::string& text) {
    std::string out;
    for (char c : text) out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return out;
}

// A missing key gives an empty list, so an answer without it clears what the previous answer left
// there.
std::vector<std::string> ListOf(const gs::Params& params, const char* key) {
    return params.GetUtfStringArray(key).ValueOr(std::vector<std::string>());
}

}  // namespace

bool TransactionHistory::LoadTransaction::FromText(const std::string& text, LoadTransaction* out) {
    // Parsing without exceptions gives a non-object for bad text. The fields go into a local
    // first, so `out` is untouched when this returns false.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return false;
    LoadTransaction t;
    json_read::Field(j, "order_id", t.order_id);
    json_read::Field(j, "amount", t.amount);
    json_read::Field(j, "transaction_id", t.transaction_id);
    json_read::Field(j, "date", t.date);
    json_read::Field(j, "time", t.time);
    json_read::Field(j, "debited", t.debited);
    json_read::Field(j, "type", t.type);
    json_read::Field(j, "status", t.status);
    *out = std::move(t);
    return true;
}

void TransactionHistory::VisitRefs(const engine::RefVisitor& v) {
    v(transactionDropdown);
    v(transactionParent);
    v(transactionTemplate);
    v(noTransactionObject);
    v(previousPageButton);
    v(nextPageButton);
    v(pageText);
}

void TransactionHistory::OnEnable() {
    // Each listener id is kept for OnDisable, which has to remove these handlers because those
    // that capture `this` must not outlive the component.
    answerListener_ = LobbyManager::OnTransactionsReceived.AddListener(
        [this](const gs::Params& params) { HandleTransaction(params); });
    if (transactionDropdown) {
        filterListener_ =
            transactionDropdown->onValueChanged.AddListener([this](int v) { OnDropDownValueSelected(v); });
    }
    if (previousPageButton) {
        previousListener_ = previousPageButton->onClick.AddListener([this] { ShowPage(page_ - 1); });
    }
    if (nextPageButton) nextListener_ = nextPageButton->onClick.AddListener([this] { ShowPage(page_ + 1); });
    replayListener_ = TransactionItemList::OnReplayRequested.AddListener([](const std::string& gameId) {
        // The id is stored before the scene is loaded, so that it is already in place when the
        // replay starts.
        GameStats::replayGameId = gameId;
        engine::Engine::Current()->LoadScene("Replay");
    });
}

void TransactionHistory::OnDisable() {
    LobbyManager::OnTransactionsReceived.RemoveListener(answerListener_);
    if (transactionDropdown) transactionDropdown->onValueChanged.RemoveListener(filterListener_);
    if (previousPageButton) previousPageButton->onClick.RemoveListener(previousListener_);
    if (nextPageButton) nextPageButton->onClick.RemoveListener(nextListener_);
    TransactionItemList::OnReplayRequested.RemoveListener(replayListener_);
}

void TransactionHistory::HandleTransaction(const gs::Params& params) {
    referralList = ListOf(params, "r");
    gameList = ListOf(params, "g");
    depositList = ListOf(params, "d");
    withdrawList = ListOf(params, "w");
    // The drop-down keeps its shown choice; the rows are those of option 0.
    OnDropDownValueSelected(0);
}

// The option is matched by its lower-case text, not its index, so the drop-down's options can be
// reordered but not renamed. With no drop-down or an index out of range the option is empty: the
// old rows go, none are added and the "no transactions" object is hidden.
void TransactionHistory::OnDropDownValueSelected(int value) {
    for (engine::GameObject* row : Rows()) engine::Engine::Current()->Destroy(row);
    std::string option;
    if (transactionDropdown && value >= 0 && value < static_cast<int>(transactionDropdown->options.size())) {
        option = Lower(transactionDropdown->options[static_cast<size_t>(value)]);
    }
    bool empty = false;
    if (option == "all") {
        // The lists follow one another in this order; their entries are not merged by date.
        empty = gameList.empty() && withdrawList.empty() && depositList.empty() && referralList.empty();
        AddRows(gameList);
        AddRows(withdrawList);
        AddRows(depositList);
        AddRows(referralList);
    } else if (option == "deposit") {
        empty = depositList.empty();
        AddRows(depositList);
    } else if (option == "withdraw") {
        empty = withdrawList.empty();
        AddRows(withdrawList);
    } else if (option == "games") {
        empty = gameList.empty();
        AddRows(gameList);
    } else if (option == "referral") {
        empty = referralList.empty();
        AddRows(referralList);
    }
    if (noTransactionObject) noTransactionObject->SetActive(empty);
    ShowPage(0);
}

// The list's address decides whether a row gets a replay id, so the games must be passed as
// gameList itself; a copy with the same entries would give rows without a replay. An entry that
// does not parse is logged and skipped, and the rest still appear.
void TransactionHistory::AddRows(const std::vector<std::string>& list) {
    if (!transactionParent || !transactionTemplate) return;
    for (const std::string& text : list) {
        LoadTransaction t;
        if (!LoadTransaction::FromText(text, &t)) {
            engine::Log::Warning("transaction history: an entry is not JSON: " + text);
            continue;
        }
        engine::GameObject* row =
            engine::Engine::Current()->Instantiate(*transactionTemplate->gameObject(), transactionParent);
        auto* item = row->GetComponent<TransactionItemList>();
        item->SetType(t.type);
        item->SetTransactionId(t.transaction_id);
        item->SetDate(t.date + " " + t.time);
        item->SetAmount(t.amount);
        item->SetDebited(t.debited);
        item->SetStatus(t.status);
        // A game's row opens the game's replay (its order id is the game's id).
        item->SetReplayGameId(&list == &gameList ? t.order_id : "");
        row->SetActive(true);
    }
}

std::vector<engine::GameObject*> TransactionHistory::Rows() const {
    std::vector<engine::GameObject*> rows;
    if (!transactionParent) return rows;
    // Starts at 1 to leave the fixed first child alone. A destroyed row can still be among the
    // children for a while, so it is skipped; rows hidden by paging are included, as the page
    // count needs them.
    for (std::size_t i = 1; i < transactionParent->childCount(); ++i) {
        engine::GameObject* child = transactionParent->GetChild(i);
        if (!child->destroyed()) rows.push_back(child);
    }
    return rows;
}

// Rounds up: 17 rows at 8 a page give (17 + 7) / 8 = 3 pages. No rows still make one page, and a
// pageSize below 1 counts as 1, which avoids a division by zero.
int TransactionHistory::pageCount() const {
    const int rows = static_cast<int>(Rows().size());
    const int size = std::max(1, pageSize);
    return std::max(1, (rows + size - 1) / size);
}

void TransactionHistory::ShowPage(int page) {
    const int count = pageCount();
    // The buttons pass page_ - 1 or page_ + 1 unchecked and rely on this clamp, which in turn
    // needs a count of at least 1.
    page_ = std::clamp(page, 0, count - 1);
    const int size = std::max(1, pageSize);
    const std::vector<engine::GameObject*> rows = Rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // With 8 a page, rows 8 to 15 divide to 1 and show on the second page.
        rows[i]->SetActive(static_cast<int>(i) / size == page_);
    }
    if (pageText) pageText->SetText(std::to_string(page_ + 1) + " / " + std::to_string(count));
    if (previousPageButton) previousPageButton->gameObject()->SetActive(page_ > 0);
    if (nextPageButton) nextPageButton->gameObject()->SetActive(page_ + 1 < count);
}
