/*
 * Requests the four rankings, keeps the answer as JSON strings in static lists and draws the
 * screen from those. An "lb" answer rebuilds both month lists and then puts this month's referral
 * ranking on view. Later switches between rankings read the stored lists and send no new request.
 * The three podium objects serve all the rankings, so each switch hides them before filling them
 * again.
 */
#include "community/Leaderboard.h"

#include "community/CommunityRecords.h"
#include "community/LeaderboardItem.h"
#include "core/ServerLink.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/gameserver/Params.h"

namespace {

constexpr const char* kLeaderboard = "lb";
constexpr std::size_t kPodiumPlaces = 3;

// An absent key gives an empty list, which then brings up the no-record notice of that ranking.
std::vector<std::string> StringArray(const gs::Params& params, const char* key) {
    return params.GetUtfStringArray(key).ValueOr(std::vector<std::string>());
}

// `position` is the zero-based index in the ranking, so index 3 is shown as rank 4. The amount
// comes separately because one record type carries a different money field for each ranking.
void Fill(LeaderboardItem* item, const ParseUserData& player, double amount, std::size_t position) {
    if (!item) return;
    item->SetUsername(player.nickName);
    item->SetNickname(player.nickName);
    item->SetAmount(amount);
    item->SetAvatar(player.avatar);
    item->SetRank(static_cast<int>(position) + 1);
}

// Destroys every child but child 0; collected first, since outside a frame a destruction happens at once.
void ClearRows(engine::GameObject* parent) {
    if (!parent) return;
    std::vector<engine::GameObject*> rows;
    // Starts at 1 to spare child 0; a parent with no children or just that one yields no rows.
    for (std::size_t i = 1; i < parent->childCount(); ++i) rows.push_back(parent->GetChild(i));
    for (engine::GameObject* row : rows) engine::Destroy(row);
}

void ShowIf(engine::GameObject* object, bool on) {
    if (object) object->SetActive(on);
}

}  // namespace

void Leaderboard::VisitRefs(const engine::RefVisitor& v) {
    v(currentMonthParent);
    v(currentMonthTemplate);
    v(currentMonthNoRecord);
    v(lastMonthParent);
    v(lastMonthTemplate);
    v(lastMonthNoRecord);
    v(referralMonthParent);
    v(referralMonthTemplate);
    v(referralMonthNoRecord);
    v(firstObject);
    v(secondObject);
    v(thirdObject);
}

void Leaderboard::OnEnable() {
    responseListener_ = ServerLink::ExtensionResponseReceived.AddListener(
        [this](const std::string& cmd, const gs::Params& params, const gs::RoomPtr& room) {
            OnExtensionResponseRecieved(cmd, params, room);
        });
    // Sent after the listener is in place, so the answer cannot arrive unheard.
    OnGetLeaderboard();
}

void Leaderboard::OnDisable() { ServerLink::ExtensionResponseReceived.RemoveListener(responseListener_); }

void Leaderboard::OnGetLeaderboard() { ServerLink::SendExtensionRequest(kLeaderboard, gs::Params()); }

void Leaderboard::OnExtensionResponseRecieved(const std::string& cmd, const gs::Params& params, const gs::RoomPtr&) {
    if (cmd == kLeaderboard) HandleLeaderboard(params);
}

void Leaderboard::HandleLeaderboard(const gs::Params& params) {
    // The lists are replaced whole and stay after this call, because the ranking switches read
    // them later.
    LoadLeaderboardData::currentMonthPlayers = StringArray(params, "currentMonth");
    LoadLeaderboardData::lastMonthPlayers = StringArray(params, "lastMonth");
    LoadLeaderboardData::referralPlayers = StringArray(params, "referralMonth");
    LoadLeaderboardData::referralPlayersLastMonth = StringArray(params, "referrallast");
    // These two notices each belong to one ranking; the referral notice is set in ShowReferral, as
    // its list changes with the ranking chosen.
    ShowIf(currentMonthNoRecord, LoadLeaderboardData::currentMonthPlayers.empty());
    ShowIf(lastMonthNoRecord, LoadLeaderboardData::lastMonthPlayers.empty());
    FillList(currentMonthParent, currentMonthTemplate, LoadLeaderboardData::currentMonthPlayers,
             &ParseUserData::currentMonthWinning);
    FillList(lastMonthParent, lastMonthTemplate, LoadLeaderboardData::lastMonthPlayers,
             &ParseUserData::lastMonthWinning);
    // Fills the podium and the shared referral list. The event comes last, so a listener that
    // picks another ranking has its choice left standing.
    OnReferralClick();
    OnLeaderboardLoaded.Invoke();
}

void Leaderboard::FillList(engine::GameObject* parent, engine::GameObject* rowTemplate,
                           const std::vector<std::string>& players, Value value) {
    // Clearing comes before the template check, so old rows go even when no new ones can be made.
    ClearRows(parent);
    if (!parent || !rowTemplate) return;
    // Five players give rows for indexes 3 and 4, ranks 4 and 5; three or fewer give none. `value`
    // points to the money field to show, which lets one function serve every ranking.
    for (std::size_t i = kPodiumPlaces; i < players.size(); ++i) {
        const ParseUserData player = ParseUserData::FromText(players[i]);
        engine::GameObject* row = engine::Engine::Current()->Instantiate(*rowTemplate, parent);
        Fill(row->GetComponent<LeaderboardItem>(), player, player.*value, i);
        row->SetActive(true);
    }
}

void Leaderboard::FillPodium(const std::vector<std::string>& players, Value value) {
    engine::GameObject* places[kPodiumPlaces] = {firstObject, secondObject, thirdObject};
    // Stops at the shorter of the two: with two players the third place is not touched and stays
    // hidden from the HidePodium call before.
    for (std::size_t i = 0; i < kPodiumPlaces && i < players.size(); ++i) {
        if (!places[i]) continue;
        const ParseUserData player = ParseUserData::FromText(players[i]);
        Fill(places[i]->GetComponent<LeaderboardItem>(), player, player.*value, i);
        places[i]->SetActive(true);
    }
}

void Leaderboard::HidePodium() {
    for (engine::GameObject* place : {firstObject, secondObject, thirdObject}) ShowIf(place, false);
}

// Changes the podium alone; the month's list below was already filled when the answer arrived.
void Leaderboard::PopulateCurrentMonthTop() {
    HidePodium();
    FillPodium(LoadLeaderboardData::currentMonthPlayers, &ParseUserData::currentMonthWinning);
}

void Leaderboard::PopulateLastMonthTop() {
    HidePodium();
    FillPodium(LoadLeaderboardData::lastMonthPlayers, &ParseUserData::lastMonthWinning);
}

// Unlike the month switches, this also rebuilds the rows, since both referral rankings use the
// same list and notice.
void Leaderboard::ShowReferral(const std::vector<std::string>& players, Value value) {
    HidePodium();
    ShowIf(referralMonthNoRecord, players.empty());
    FillPodium(players, value);
    FillList(referralMonthParent, referralMonthTemplate, players, value);
}

void Leaderboard::OnReferralClick() {
    ShowReferral(LoadLeaderboardData::referralPlayers, &ParseUserData::referralBonus);
}

void Leaderboard::OnReferralLastMonth() {
    ShowReferral(LoadLeaderboardData::referralPlayersLastMonth, &ParseUserData::lastMonthReferralBonus);
}
