/*
 * Builds the list of tables for a chosen mode and player count and keeps its user counts current.
 * The mode press is only stored; the player-count press then rebuilds the rows from the matching
 * UserStats table list, opens the panel and counts users. Later changes of tables, users or room
 * groups go through TableUpdate, which repeats that whole build with the stored choices. Both
 * choices must therefore be set for anything to appear, and Close drops one of them to stop the
 * repeats.
 */
#include "lobby/GameSelectionManager.h"

#include <string>
#include <vector>

#include "core/ServerLink.h"
#include "lobby/GameSelectionItem.h"
#include "lobby/LobbyManager.h"
#include "lobby/LudoBootSelection.h"
#include "lobby/PlayerSelectionItemList.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Text.h"
#include "ui/panels/Panel.h"
#include "util/SessionRecords.h"

namespace {

constexpr const char* kRoomGroup = "default";

// The entries of the list: the children of `content` after the fixed first one, without those
// already marked for removal.
std::vector<LudoBootSelection*> Entries(engine::GameObject* content) {
    std::vector<LudoBootSelection*> entries;
    if (!content) return entries;
    for (std::size_t i = 1; i < content->childCount(); ++i) {
        engine::GameObject* child = content->GetChild(i);
        // OnPlayerSelection destroys the old rows without detaching them and then counts users
        // straight away, so rows on their way out may still be children here.
        if (child->destroyed()) continue;
        if (auto* entry = child->GetComponent<LudoBootSelection>()) entries.push_back(entry);
    }
    return entries;
}

}  // namespace

void GameSelectionManager::VisitRefs(const engine::RefVisitor& v) {
    v(gameTypeText);
    v(totalPlayerText);
    v(totalWinText);
    v(bootSelectionTemplate);
    v(content);
    v(classicObject);
    v(scoreObject);
    v(quickObject);
    v(turboObject);
    v(ninjaObject);
    v(panel);
    v(noObject);
    v(gameSelection);
    v(playerSelection);
    v(currentInfoObject);
}

// Three different signals lead to the same full rebuild, since a change in any of them can alter
// the rows or their counts.
void GameSelectionManager::OnEnable() {
    gameListener_ = GameSelectionItem::onSelect.AddListener([this](GameSelectionItem* item) { OnGameSelect(item); });
    playerListener_ = PlayerSelectionItemList::onSelect.AddListener(
        [this](PlayerSelectionItemList* item) { OnPlayerSelection(item); });
    tablesListener_ = LobbyManager::OnAdminTableUpdate.AddListener([this] { TableUpdate(); });
    userCountListener_ = ServerLink::OnServerUserCountChange.AddListener([this] { TableUpdate(); });
    groupListener_ = ServerLink::OnServerGroupSubscribed.AddListener([this] { TableUpdate(); });
}

void GameSelectionManager::OnDisable() {
    GameSelectionItem::onSelect.RemoveListener(gameListener_);
    PlayerSelectionItemList::onSelect.RemoveListener(playerListener_);
    LobbyManager::OnAdminTableUpdate.RemoveListener(tablesListener_);
    ServerLink::OnServerUserCountChange.RemoveListener(userCountListener_);
    ServerLink::OnServerGroupSubscribed.RemoveListener(groupListener_);
}

void GameSelectionManager::OnGameSelect(GameSelectionItem* item) { gameSelection = item; }

// Also called by TableUpdate with the stored item, so it must give a correct list when run
// repeatedly: old rows go first, then the new ones are made.
void GameSelectionManager::OnPlayerSelection(PlayerSelectionItemList* item) {
    playerSelection = item;
    if (!gameSelection || !playerSelection) return;
    const GameType mode = gameSelection->gameType;

    if (gameTypeText) gameTypeText->SetText(std::string(GameTypeName(mode)) + " MODE");
    // Any choice other than TWO is treated as four seats.
    const int seats = item->totalPlayer == TotalPlayer::TWO ? 2 : 4;
    if (totalPlayerText) totalPlayerText->SetText(std::to_string(seats));
    if (totalWinText) totalWinText->SetText(std::to_string(item->totalWinnerPlayer));

    if (content) {
        // Collected first: outside a frame a destruction happens at once and shifts the children.
        std::vector<engine::GameObject*> old;
        for (std::size_t i = 1; i < content->childCount(); ++i) old.push_back(content->GetChild(i));
        for (engine::GameObject* row : old) engine::Destroy(row);
    }

    // The classic list and info are the starting values, so CLASSIC and any mode without a case
    // below end up with them.
    const std::vector<std::string>* list = &UserStats::classicTable;
    currentInfoObject = classicObject;
    switch (mode) {
        case GameType::TURBO:
            list = &UserStats::turboTable;
            currentInfoObject = turboObject;
            break;
        case GameType::QUICK:
            list = &UserStats::quickTable;
            currentInfoObject = quickObject;
            break;
        case GameType::SCORE:
            list = &UserStats::scoreTable;
            currentInfoObject = scoreObject;
            break;
        case GameType::NINJA:
            list = &UserStats::ninjaTable;
            currentInfoObject = ninjaObject;
            break;
        default:
            break;
    }
    // A list the server never sent and an empty one look the same: no tables.
    if (noObject) noObject->SetActive(list->empty());

    if (content && bootSelectionTemplate) {
        for (const std::string& text : *list) {
            CustomTableDetail table;
            // A bad entry costs only its own row; the rest of the list is still built.
            if (!CustomTableDetail::FromText(text, &table)) {
                engine::Log::Warning("table list: an entry is not JSON: " + text);
                continue;
            }
            // One mode's list mixes table sizes, so with two seats chosen an entry for four is
            // passed over.
            if (table.totalPlayer != seats) continue;
            engine::GameObject* row =
                engine::Engine::Current()->Instantiate(*bootSelectionTemplate->gameObject(), content);
            auto* entry = row->GetComponent<LudoBootSelection>();
            entry->boot = table.boot;
            entry->win = TableWin(table.boot, seats, table.commission);
            // At most one of these four flags is true, and a classic table has none.
            // UpdateUserCounts later matches rooms by them, so a new mode needs its own flag here
            // and in the kind built there.
            entry->isTour = mode == GameType::SCORE;
            entry->isQuickMode = mode == GameType::QUICK;
            entry->isNinjaMode = mode == GameType::NINJA;
            entry->isTurboMode = mode == GameType::TURBO;
            entry->totalPlayer = item->totalPlayer;
            entry->commission = table.commission;
            entry->totalWinnerPlayer = table.totalWinPlayer;
            entry->SetIsEmpty(false);
            // Activated after the fields are filled, so the row does not appear with the
            // template's values.
            row->SetActive(true);
        }
    }

    // Happens on every rebuild, including those started by a server signal, and not just on the
    // user's press.
    if (panel) panel->Activate();
    UpdateUserCounts();
}

// Sums the users of every room that fits an entry: two matching rooms with 2 and 1 users give 3.
void GameSelectionManager::UpdateUserCounts() {
    const std::vector<LudoBootSelection*> entries = Entries(content);
    // The counts below are added to the current value, so without this reset a second call would
    // turn 3 into 6.
    for (LudoBootSelection* entry : entries) entry->SetUserCount(0);
    const std::vector<gs::RoomPtr> rooms = ServerLink::GetGroupRooms(kRoomGroup);
    std::vector<TableRoom> tables;
    tables.reserve(rooms.size());
    for (const gs::RoomPtr& room : rooms) {
        // Each room is read once here instead of once per entry; null rooms are left out.
        if (room) tables.push_back(TableRoom::Of(*room, roomVariables));
    }
    for (LudoBootSelection* entry : entries) {
        // Filled by position, and turbo comes before ninja here, unlike the assignments in
        // OnPlayerSelection. Swapping two of the flags would still compile but match the wrong
        // rooms. Commission is not part of the kind, so entries that differ only in it get the
        // same count.
        const EntryKind kind{entry->isTour,
                             entry->isQuickMode,
                             entry->isTurboMode,
                             entry->isNinjaMode,
                             entry->totalPlayer == TotalPlayer::TWO ? 2 : 4,
                             entry->boot};
        for (const TableRoom& table : tables) {
            if (RoomMatchesEntry(table, kind)) entry->SetUserCount(entry->userCount() + table.userCount);
        }
    }
}

void GameSelectionManager::TableUpdate() {
    // With either choice missing there is no list to refresh, so the signal is ignored.
    if (gameSelection && playerSelection) OnPlayerSelection(playerSelection);
}

// Opens the info of the mode last built by OnPlayerSelection, which can differ from a mode pressed
// since then.
void GameSelectionManager::OnOpenInfo() {
    if (currentInfoObject) currentInfoObject->SetActive(true);
}

// Without this the next server signal would rebuild the list and activate the panel again. The
// mode stays stored, so a new player-count press is enough to return.
void GameSelectionManager::Close() { playerSelection = nullptr; }
