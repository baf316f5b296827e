/*
 * Keeps the daily-bonus calendar in step with the player's details. While enabled, the panel
 * listens for server answers, for updated player data and for clicks on day items. A click sends
 * the collect request; its answer, accepted or refused, triggers a request for the user details,
 * and the items are rebuilt when playerDataUpdated fires.
 */
#include "community/DailyLoginBonusManager.h"

#include <vector>

#include "community/DailyLoginItem.h"
#include "core/ServerLink.h"
#include "lobby/LobbyManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/gameserver/Params.h"
#include "services/Toast.h"
#include "util/SessionRecords.h"

namespace {

constexpr const char* kCollect = "cb";
constexpr const char* kUserDetails = "ud";

}  // namespace

void DailyLoginBonusManager::OnEnable() {
    responseListener_ = ServerLink::ExtensionResponseReceived.AddListener(
        [this](const std::string& cmd, const gs::Params& params, const gs::RoomPtr& room) {
            OnExtensionResponseRecieved(cmd, params, room);
        });
    dataListener_ = LobbyManager::playerDataUpdated.AddListener([this] { Redraw(); });
    // The clicked item is ignored, because the request names no day.
    collectListener_ = DailyLoginItem::OnCollect.AddListener([this](DailyLoginItem*) { Collect(); });
    // The details may have arrived while the panel was closed.
    Redraw();
}

// The events are static and the listeners capture `this`, so each one added in OnEnable must be
// removed here.
void DailyLoginBonusManager::OnDisable() {
    ServerLink::ExtensionResponseReceived.RemoveListener(responseListener_);
    LobbyManager::playerDataUpdated.RemoveListener(dataListener_);
    DailyLoginItem::OnCollect.RemoveListener(collectListener_);
}

void DailyLoginBonusManager::Redraw() {
    if (!parent) return;
    // Collected first: outside a frame a destruction happens at once and shifts the children.
    std::vector<engine::GameObject*> old;
    // Reads index i - 1 for i down to 2, so child 0 stays: with four children it takes 3, 2 and 1.
    // An empty parent gives no pass and no unsigned wrap-around.
    for (std::size_t i = parent->childCount(); i > 1; --i) old.push_back(parent->GetChild(i - 1));
    for (engine::GameObject* item : old) engine::Destroy(item);
    // Tested after the old items are gone, so without login data the calendar is left empty rather
    // than outdated.
    if (!dayItemTemplate || !UserStats::loginData) return;

    const UserDetail none;
    const UserDetail& user = UserStats::userDetail ? *UserStats::userDetail : none;
    const int n = user.daysCount;
    for (const LoginData& entry : UserStats::loginData->dailylogindata) {
        engine::GameObject* object = engine::Engine::Current()->Instantiate(*dayItemTemplate, parent);
        auto* item = object->GetComponent<DailyLoginItem>();
        if (item) {
            const int d = entry.day;
            item->SetDay(d);
            item->SetBonus(entry.data);
            // With daysCount 3, days 1 to 3 show as collected and day 4 is the next one:
            // collectable while bonusCollected is false, otherwise showing the timer. Day 5 and
            // later get neither.
            item->SetCanCollec(d == n + 1 && !user.bonusCollected);
            item->SetIsCollected(d <= n);
            if (d == n + 1 && user.bonusCollected) item->ShowTimer(user.bonusCollectedSecondLeft);
        }
        object->SetActive(true);
    }
}

void DailyLoginBonusManager::Collect() { ServerLink::SendExtensionRequest(kCollect, gs::Params()); }

void DailyLoginBonusManager::OnExtensionResponseRecieved(const std::string& cmd, const gs::Params& params,
                                                         const gs::RoomPtr&) {
    if (cmd != kCollect) return;
    // The server's refusal (already collected today) is worth telling; the redraw follows either way.
    if (!params.GetBool("s").ValueOr(true)) {
        const std::string message = params.GetUtfString("m").ValueOr("");
        if (!message.empty()) Toast::Show(message);
    }
    // An answer without "s" counts as success and skips the toast.
    ServerLink::SendExtensionRequest(kUserDetails, gs::Params());
}
