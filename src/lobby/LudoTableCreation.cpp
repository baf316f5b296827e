/*
 * Turns a press on a list entry into a join request and the server's answer into a scene change.
 * OnEnable subscribes to the static events of the entries and of ServerLink; from there OnJoin
 * checks the balance, raises canClick and sends, and HandleJoinTable either loads the scene or
 * shows the refusal. The flag canClick blocks a second request and is lowered by a refusal, a
 * failed send, a lost connection or the next enable. Apart from joining, room and user events
 * trigger a full recount of the players per mode.
 */
#include "lobby/LudoTableCreation.h"

#include <memory>
#include <string>

#include "app/Settings.h"
#include "core/ServerLink.h"
#include "core/SessionRecords.h"
#include "lobby/LudoBootSelection.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Text.h"
#include "services/CommonHost.h"
#include "services/LoadingIndicator.h"
#include "services/Popup.h"
#include "ui/panels/Panel.h"

namespace {

constexpr const char* kRoomGroup = "default";
constexpr const char* kJoinCommand = "ltc";
constexpr const char* kJoinProcess = "p";

void ShowTotal(engine::Text* view, int total) {
    if (view) view->SetText(total == 1 ? "1 player" : std::to_string(total) + " players");
}

}  // namespace

void LudoTableCreation::VisitRefs(const engine::RefVisitor& v) {
    v(quickPlayerCountText);
    v(pointPlayerCountText);
    v(turboPlayerCountText);
    v(ninjaPlayerCountText);
    v(classicTwoPlayerCountText);
    v(classicFourPlayerCountText);
    v(depositPanel);
}

void LudoTableCreation::OnEnable() {
    UserStats::tokenColor = TokenColor::BLUE;
    // OnDisable drops the answer's listener, so a request outstanding at that moment could leave
    // this set; a new enable starts clear.
    canClick = false;
    // The lambdas hold a bare this, so the ids are kept and OnDisable has to remove every listener
    // added here.
    bootListener_ = LudoBootSelection::bootSelection.AddListener([this](LudoBootSelection* entry) { OnJoin(entry); });
    responseListener_ = ServerLink::ExtensionResponseReceived.AddListener(
        [this](const std::string& cmd, const gs::Params& params, const gs::RoomPtr&) {
            // The event carries the answers to other commands too, such as the private table's.
            if (cmd == kJoinCommand) HandleJoinTable(params);
        });
    userCountListener_ = ServerLink::OnServerUserCountChange.AddListener([this] { OnUserCountUpdate(); });
    groupListener_ = ServerLink::OnServerGroupSubscribed.AddListener([this] { OnUserCountUpdate(); });
    roomRemovedListener_ = ServerLink::OnServerRoomRemoved.AddListener([this] { OnUserCountUpdate(); });
    // A request outstanding on a lost connection is never answered: the entries take presses again.
    lostListener_ = ServerLink::ConnectionToServerLost.AddListener([this](const std::string&) { canClick = false; });
    // The listeners run on later events only, so the first totals are counted now.
    OnUserCountUpdate();
}

void LudoTableCreation::OnDisable() {
    LudoBootSelection::bootSelection.RemoveListener(bootListener_);
    ServerLink::ExtensionResponseReceived.RemoveListener(responseListener_);
    ServerLink::OnServerUserCountChange.RemoveListener(userCountListener_);
    ServerLink::OnServerGroupSubscribed.RemoveListener(groupListener_);
    ServerLink::OnServerRoomRemoved.RemoveListener(roomRemovedListener_);
    ServerLink::ConnectionToServerLost.RemoveListener(lostListener_);
}

void LudoTableCreation::OnJoin(LudoBootSelection* entry) {
    if (!entry) return;
    const std::shared_ptr<UserDetail> user = UserStats::userDetail;
    // Both parts of the balance count: 30 and 20 cover a boot of 50. Without a user the balance is
    // 0, so a boot above 0 is refused.
    const double balance = user ? user->amount + user->withdrawAmount : 0;
    if (entry->boot > balance) {
        // The deposit panel opens for everyone but internal accounts (flagged both test and admin).
        const bool internal = user && user->isTestUser && user->isAdminUser;
        Popup::Show("Warning", kNotEnoughCoins + GeneralNumberText(entry->boot), "Ok",
                    [deposit = ComponentRef<Panel>(depositPanel), internal] {
                        if (Panel* panel = deposit.get(); panel && !internal) panel->Activate();
                        Popup::Dismiss();
                    });
        return;
    }
    // Tested after the balance, so a boot that is too high shows its popup even during a request.
    if (canClick) return;
    // Raised before the call, because a failure callback run inside it would otherwise be undone,
    // leaving the entries blocked.
    canClick = true;
    UserStats::totalPlayer = entry->totalPlayer;
    LoadingIndicator::StaticInstance()->AddProccess(kJoinProcess, "HIDDEN");

    const app::Settings& settings = app::Settings::Current();
    gs::Params params;
    params.SetDouble("entryFee", entry->boot)
        .SetInt("totalPlayer", entry->totalPlayer == TotalPlayer::TWO ? 2 : 4)
        .SetBool("isPrivate", false)
        .SetBool("isTournament", entry->isTour)
        .SetBool("isQuickMode", entry->isQuickMode)
        .SetBool("isTurboMode", entry->isTurboMode)
        .SetBool("isNinjaMode", entry->isNinjaMode)
        .SetInt("totalWinnerPlayer", entry->totalWinnerPlayer)
        .SetDouble("commission", entry->commission)
        .SetUtfString(settings.loginMarkerKey, settings.loginMarkerValue);
    // Sent like SendExtensionRequest; a request that cannot go out (no login while the lobby
    // reconnects) would never be answered, so it frees the entries again at once.
    ServerLink::CallExtension(kJoinCommand, params, ServerLink::currentRoom(), {},
                              [self = ComponentRef<LudoTableCreation>(this)](const std::string&) {
                                  // The indicator is removed even if this component is gone by
                                  // now; the flag needs a living one.
                                  LoadingIndicator::StaticInstance()->RemoveProccess(kJoinProcess);
                                  if (LudoTableCreation* creation = self.get()) creation->canClick = false;
                              });
}

void LudoTableCreation::HandleJoinTable(const gs::Params& params) {
    LoadingIndicator::StaticInstance()->RemoveProccess(kJoinProcess);
    // An answer without "s" counts as a refusal.
    if (params.GetBool("s").ValueOr(false)) {
        UserStats::stopwatch.Restart();
        GameStats::roomToJoin = params.GetUtfString("n").ValueOr("");
        engine::Log::Debug("joining table " + GameStats::roomToJoin);
        engine::Engine::Current()->LoadSceneAsync(kGameScene);
        // canClick is left true here, so presses are ignored while the scene loads.
        return;
    }
    canClick = false;
    Popup::ShowWarning(params.GetUtfString("m").ValueOr(""));
}

void LudoTableCreation::OnUserCountUpdate() {
    ModeTotals totals{};
    for (const gs::RoomPtr& room : ServerLink::GetGroupRooms(kRoomGroup)) {
        if (!room) continue;
        const ModeBucket bucket = BucketOf(TableRoom::Of(*room, roomVariables));
        // None has the value 6, one past the last index of the array, so it must not be used as
        // one. Two ClassicTwo rooms with 2 and 1 users add up to 3.
        if (bucket != ModeBucket::None) totals[static_cast<std::size_t>(bucket)] += room->UserCount();
    }
    ShowTotal(classicTwoPlayerCountText, totals[static_cast<std::size_t>(ModeBucket::ClassicTwo)]);
    ShowTotal(classicFourPlayerCountText, totals[static_cast<std::size_t>(ModeBucket::ClassicFour)]);
    ShowTotal(pointPlayerCountText, totals[static_cast<std::size_t>(ModeBucket::Point)]);
    ShowTotal(quickPlayerCountText, totals[static_cast<std::size_t>(ModeBucket::Quick)]);
    ShowTotal(turboPlayerCountText, totals[static_cast<std::size_t>(ModeBucket::Turbo)]);
    ShowTotal(ninjaPlayerCountText, totals[static_cast<std::size_t>(ModeBucket::Ninja)]);
}
