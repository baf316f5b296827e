// The room component's side of the connection: joining at scene start, the room-joined step, the
// ping display and its watchdog, the connection banners, the reconnect loop and the second
// reconnect chain of the reconnecting panel.

#include <memory>
#include <string>

#include "account/SessionEnd.h"
#include "account/SessionToken.h"
#include "core/ConnectionWatchdog.h"
#include "core/ServerLink.h"
#include "game/board/BoardSupport.h"
#include "game/session/DiceCheck.h"
#include "game/session/GameRoom.h"
#include "game/session/SessionSupport.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/KeyValueStore.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Text.h"
#include "services/LoadingIndicator.h"
#include "util/CommonHost.h"
#include "util/SessionRecords.h"

using board_support::DesignEvent;
using board_support::SameNameIgnoreCase;

namespace {

// Waited after a failed attempt of Reconnect, on top of the time the attempt itself took.
constexpr double kRetrySeconds = 1.5;
constexpr double kBannerSeconds = 10;
// Passed to VerifyConnection as its delay; the wait for the host teardown is added to it.
constexpr double kChainRetrySeconds = 0.5;

constexpr engine::Color kGreen{0, 1, 0, 1};
constexpr engine::Color kYellow{1, 0.92156863f, 0.015686275f, 1};
constexpr engine::Color kRed{1, 0, 0, 1};

// What one server-link operation reported, for a routine that awaits it.
struct Outcome {
    // Both callbacks set done, so a waiting routine tests done first: ok is false while the reply
    // is pending as well as after a failure.
    bool done = false;
    bool ok = false;
    std::string error;
};

// The callback shares ownership of the outcome, so a late reply still has somewhere to write when
// the waiting routine is already gone.
ServerLink::Action Succeeded(const std::shared_ptr<Outcome>& o) {
    return [o] {
        o->done = true;
        o->ok = true;
    };
}

ServerLink::FailureAction Failed(const std::shared_ptr<Outcome>& o) {
    return [o](const std::string& error) {
        o->done = true;
        o->ok = false;
        o->error = error;
    };
}

// The user the scene plays for. A scene opened without a sign-in (the app started in it) takes the
// user name kept on the device.
std::string LoginName() {
    // The stored name is read only while there is no userDetail. The record made from it then
    // serves every later call.
    if (!UserStats::userDetail) {
        const std::string stored = engine::KeyValueStore::Instance().GetString(StoreKeys::kUsername);
        // With nothing stored, userDetail stays null and the login name is empty, so the next call
        // looks in the store again.
        if (stored.empty()) return {};
        UserStats::userDetail = std::make_shared<UserDetail>();
        UserStats::userDetail->username = stored;
    }
    return UserStats::userDetail->username;
}

// Compares the whole error text, not a part of it. Reconnect logs out before its next attempt when
// one of the two matches.
bool AlreadyLoggedIn(const std::string& error) {
    return SameNameIgnoreCase(error, "already logged in in different zone") ||
           SameNameIgnoreCase(error, "already logged in with different user");
}

void Show(engine::GameObject* o, bool on) {
    if (o && o->activeSelf() != on) o->SetActive(on);
}

}  // namespace

// ---- Joining ----

void GameRoom::JoinAtStart() {
    DiceCheck::BeginVisit();
    if (!ServerLink::loggedIn()) {
        // Opened without a session (the app started in this scene): sign in first.
        StartReconnect(true);
        // The join is only postponed: Reconnect(true) calls JoinAtStart again after its login
        // succeeded, so BeginVisit runs a second time on that path.
        return;
    }
    // The callbacks hold a ComponentRef instead of this, because the reply may come after the
    // scene was left; get() then returns null and the reply is dropped.
    ComponentRef<GameRoom> self(this);
    ServerLink::JoinRoom(
        GameStats::roomToJoin,
        [self](const gs::RoomPtr& room) {
            GameRoom* r = self.get();
            if (!r) return;
            if (r->roomIdText) r->roomIdText->text = "LD ZORVI - " + (room ? room->Name() : GameStats::roomToJoin);
            r->OnRoomJoin();
        },
        [self](const std::string& /*error*/) {
            // Every join failure ends the visit with this one message, whatever the error text
            // says.
            if (GameRoom* r = self.get()) r->RoomFull("Room is already full. Try to join another table");
        });
}

// The common last step of the first join and of the rejoin in Reconnect. Commands other than
// "getInfo" are dropped while isPause is set, so it is cleared here for the joined room.
void GameRoom::OnRoomJoin() {
    Show(connectionLostPopUp, false);
    LoadingIndicator::StaticInstance()->AutoRemoveLoader();
    isPause = false;
    ServerLink::EnableLagMonitor();
    // The first room request of the visit brings this device's seed for the dice, before the game starts.
    if (DiceCheck::TakeSeedToSend()) {
        gs::Params params;
        params.SetUtfString("clientSeed", DiceCheck::clientSeed());
        ServerLink::SendExtensionRequest("ping", params);
    }
}

// ---- Ping display and watchdog ----

void GameRoom::CheckConnection(int lag) {
    // Each pong starts the wait afresh. This comes before the pingText check so that a scene
    // without a ping display is still watched.
    watchdog_.Start(*this, Watchdog());
    if (!pingText) return;
    pingText->color = kGreen;
    pingText->text = std::to_string(lag) + " ms";
    // With the limits 500 and 800, a lag of 499 stays green, 500 to 799 is yellow and 800 or more
    // is red.
    if (lag >= weakValue && lag < poorValue)
        pingText->color = kYellow;
    else if (lag >= poorValue)
        pingText->color = kRed;
}

// Gets past its wait only when no pong restarted it for reconnectionNoPingThreshold seconds. The
// link is closed first, and the loss is handled from the callback of Disconnect.
engine::Routine GameRoom::Watchdog() {
    co_await engine::WaitForSeconds(reconnectionNoPingThreshold);
    ComponentRef<GameRoom> self(this);
    ServerLink::Disconnect([self] {
        if (GameRoom* r = self.get()) r->OnConnectionLost("no pong for a while");
    });
}

// weakWait blocks repeats until Banner clears it after kBannerSeconds. Banner leaves isWeakAnim
// set, so a later call asks for the small object alone.
void GameRoom::ShowWeakAnimation() {
    if (weakWait) return;
    weakWait = true;
    weakBanner_.Start(*this, Banner(true));
    if (!isWeakAnim) {
        isWeakAnim = true;
        Show(weakConnectionObject, true);
    }
    Show(weakSmallObject, true);
}

// Has its own flags and routine, so a weak banner shown a moment ago does not hold back a poor
// one.
void GameRoom::ShowPoorAnimation() {
    if (poorWait) return;
    poorWait = true;
    poorBanner_.Start(*this, Banner(false));
    if (!isPoorAnim) {
        isPoorAnim = true;
        Show(poorConenctionObject, true);
    }
    Show(poorSmallObject, true);
}

engine::Routine GameRoom::Banner(bool weak) {
    co_await engine::WaitForSeconds(kBannerSeconds);
    (weak ? weakWait : poorWait) = false;
}

// ---- Connection lost and the reconnect loop ----

void GameRoom::OnConnectionLost(const std::string& error) {
    // Once the session has ended, a further loss must not reopen the panel or start another loop.
    if (sessionEnded_) return;
    engine::Log::Debug("game room: connection lost (" + error + ")");
    DesignEvent("Connection Lost", 0);
    // The loss is judged before anything is shown: when it ends the session, neither the panel nor
    // the reconnect loop may start.
    if (EndSession(ConnectionWatchdog::OnLoss(error), error)) return;
    Show(connectionLostPopUp, true);
    StartReconnect(false);
}

void GameRoom::StartReconnect(bool atSceneStart) {
    if (!sessionEnded_) reconnect_.Start(*this, Reconnect(atSceneStart));
}

// Returns true when the session is over, now or since an earlier call, and the caller must stop.
// False means the verdict does not end it and the caller may go on retrying.
bool GameRoom::EndSession(ConnectionWatchdog::Verdict verdict, const std::string& serverText) {
    if (sessionEnded_) return true;
    if (!SessionEnd::React(verdict, serverText)) return false;
    sessionEnded_ = true;
    // All three routines are stopped, since each of them could otherwise bring the connection back
    // to life.
    watchdog_.Stop(*this);
    reconnect_.Stop(*this);
    verify_.Stop(*this);
    Show(connectionLostPopUp, false);
    return true;
}

// Makes one attempt per turn with no limit on their number. It ends on a refusal, by handing over
// to JoinAtStart, or after sending the rejoin request.
engine::Routine GameRoom::Reconnect(bool atSceneStart) {
    while (true) {
        // Probe, a fresh client, connect, crypto and login: the shared reconnection routine.
        auto outcome = std::make_shared<ConnectionWatchdog::Outcome>();
        // The name and token are read anew on each turn, and the outcome is a new object, so
        // nothing of a failed attempt carries over.
        co_await ConnectionWatchdog::Reconnect(LoginName(), SessionToken::Current(), outcome);
        if (!outcome->ok) {
            // A refusal ends the session: the player is told instead of a retry. Stopping the
            // routine that runs this line is left to the end of it.
            if (SessionEnd::React(ConnectionWatchdog::OnAttempt(*outcome), outcome->error)) {
                sessionEnded_ = true;
                watchdog_.Stop(*this);
                verify_.Stop(*this);
                Show(connectionLostPopUp, false);
                // Returning here takes the place of the reconnect_.Stop that EndSession would do.
                co_return;
            }
            // Failures at other steps go straight to the pause and the next attempt.
            if (outcome->step == ConnectionWatchdog::Step::Login) {
                engine::Log::Debug("game room: the login failed (" + outcome->error + ")");
                if (AlreadyLoggedIn(outcome->error)) {
                    auto logout = std::make_shared<Outcome>();
                    ServerLink::Logout(Succeeded(logout), Failed(logout));
                    // A failed logout sets done as well, so the loop goes on to its retry either
                    // way.
                    auto loggedOut = engine::WaitUntil([logout] { return logout->done; });
                    co_await loggedOut;
                }
            }
            co_await engine::WaitForSeconds(kRetrySeconds);
            continue;
        }
        if (atSceneStart) {
            JoinAtStart();
            co_return;
        }
        ComponentRef<GameRoom> self(this);
        ServerLink::JoinRoom(
            GameStats::roomToJoin,
            [self](const gs::RoomPtr&) {
                GameRoom* r = self.get();
                if (!r) return;
                DesignEvent("Reconnected", 0);
                r->OnRoomJoin();
            },
            [self](const std::string&) {
                if (GameRoom* r = self.get()) r->RoomFull("Game is already over. Join Another table");
            });
        // The loop is over once the request is sent. The callbacks finish the work, and a failed
        // rejoin brings up the popup instead of another attempt.
        co_return;
    }
}

// ---- The second reconnect chain ----

void GameRoom::Encrypt() {
    // Enters the chain after its connect step, so it relies on a link that is already connected.
    if (sessionEnded_) return;
    ComponentRef<GameRoom> self(this);
    ServerLink::InitCrypto(
        [self] {
            GameRoom* r = self.get();
            if (!r) return;
            if (ServerLink::loggedIn())
                r->ChainJoinRoom();
            else
                r->ChainLogin();
        },
        [](const std::string& error) { engine::Log::Debug("game room: encryption failed (" + error + ")"); });
}

// Goes on to the first step still missing, login or join. A failure schedules VerifyConnection,
// which starts over from the link's state.
void GameRoom::ChainConnect() {
    ComponentRef<GameRoom> self(this);
    ServerLink::Connect(
        GameStats::zone,
        [self] {
            GameRoom* r = self.get();
            if (!r) return;
            if (ServerLink::loggedIn())
                r->ChainJoinRoom();
            else
                r->ChainLogin();
        },
        [self](const std::string&) {
            if (GameRoom* r = self.get()) r->RestartVerifyConnectionLater();
        });
}

void GameRoom::ChainLogin() {
    ComponentRef<GameRoom> self(this);
    ServerLink::Login(
        LoginName(), SessionToken::Current(), GameStats::zone,
        [self] {
            if (GameRoom* r = self.get()) r->ChainJoinRoom();
        },
        [self](const std::string& error) {
            GameRoom* r = self.get();
            // The refusal is judged before a retry is planned; a login that ended the session must
            // not be repeated.
            if (!r || r->EndSession(ConnectionWatchdog::OnRefusal(ServerLink::lastLoginRefusal()), error)) return;
            r->RestartVerifyConnectionLater();
        });
}

// The last step of the chain. A failure here is not retried but ends the visit, as in Reconnect.
void GameRoom::ChainJoinRoom() {
    ComponentRef<GameRoom> self(this);
    ServerLink::JoinRoom(
        GameStats::roomToJoin,
        [self](const gs::RoomPtr&) {
            GameRoom* r = self.get();
            if (!r) return;
            Show(r->connectionLostPopUp, false);
            ServerLink::EnableLagMonitor();
        },
        [self](const std::string&) {
            if (GameRoom* r = self.get()) r->RoomFull("Game is already over. Join Another table");
        });
}

// Every retry of the chain passes this check, so none is scheduled after the session has ended.
void GameRoom::RestartVerifyConnectionLater() {
    if (!sessionEnded_) verify_.Start(*this, VerifyConnection(kChainRetrySeconds));
}

// Tears down the link's host, then enters the chain at the first step still needed: connected but
// not logged in, for example, leads to ChainLogin.
engine::Routine GameRoom::VerifyConnection(double delay) {
    if (delay > 0) co_await engine::WaitForSeconds(delay);
    ConnectionWatchdog::DestroyServerLinkHost();
    // The link's state is read only after this wait, so that the teardown has had its time.
    co_await engine::WaitForSeconds(ConnectionWatchdog::kHostTeardownSeconds);
    if (!ServerLink::connected())
        ChainConnect();
    else if (ServerLink::loggedIn())
        ChainJoinRoom();
    else
        ChainLogin();
}
