/*
 * Decides what follows when a token stops on a square. The board calls in through a hook,
 * CheckSamePoint counts the opponents' exposed tokens on that square, and the result goes either
 * to ShifTurn, which sends the turn over, or to CaptureAnim, which walks the lone token back. The
 * hooks are static and reach the handler through instance(), so they must be set while it is
 * enabled and cleared afterwards. Leaving the game also ends here, and the `leaving` flag turns
 * repeated requests into one.
 */
#include "game/session/GameEventHandler.h"

#include <algorithm>

#include "core/ServerLink.h"
#include "game/board/BoardHooks.h"
#include "game/board/BoardSupport.h"
#include "game/board/Player.h"
#include "game/board/Tokens.h"
#include "game/session/InfoData.h"
#include "game/session/SessionSupport.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "services/CommonHost.h"
#include "services/Popup.h"

namespace {

// A reference that yields null once its component is gone, which makes instance() search the scene
// again.
ComponentRef<GameEventHandler> g_instance;

// Used twice per square, for the slide and for the pause after it, so a path of 10 squares takes
// at least 0.4 seconds.
constexpr double kCaptureStepSeconds = 0.02;

}  // namespace

GameEventHandler* GameEventHandler::instance() {
    // A failed search stores a null reference, so the next call searches again and finds a handler
    // that appeared later.
    if (GameEventHandler* found = g_instance.get()) return found;
    GameEventHandler* found = session_support::FindInScene<GameEventHandler>();
    g_instance = ComponentRef<GameEventHandler>(found);
    return found;
}

void GameEventHandler::OnEnable() {
    BoardHooks::onOtherAtSamePoint = [](Player* turnPlayer, int place, bool isIn) {
        OnOtherAtSamePoint(turnPlayer, place, isIn);
    };
    BoardHooks::getTokenAnimSprite = [](TokenColor colour) { return GetTokenAnimSprite(colour); };
    hooksSet_ = true;
}

void GameEventHandler::OnDisable() {
    // The destructor calls this too. After a normal disable the flag makes that second call do
    // nothing, so hooks set by another handler in the meantime stay in place.
    if (!hooksSet_) return;
    hooksSet_ = false;
    BoardHooks::onOtherAtSamePoint = nullptr;
    BoardHooks::getTokenAnimSprite = nullptr;
}

GameEventHandler::~GameEventHandler() { OnDisable(); }

std::string GameEventHandler::GetTokenAnimSprite(TokenColor color) {
    GameEventHandler* handler = instance();
    return handler ? sprite_records::FindTokenAnimSprite(handler->tokenSprite, color) : std::string();
}

// ---- Captures and the turn shift ----

void GameEventHandler::OnOtherAtSamePoint(Player* turnPlayer, int currentWayPointIndex, bool /*isIn*/) {
    if (GameEventHandler* handler = instance()) handler->CheckSamePoint(turnPlayer, currentWayPointIndex);
}

// Scans the other seats for tokens that can be captured on this square. Hidden, closed and safe
// tokens are left out of the count, so one safe and one exposed token there still give a count of
// 1 and a capture.
void GameEventHandler::CheckSamePoint(Player* turnPlayer, int currentWayPointIndex) {
    if (!turnPlayer) return;
    int count = 0;
    Tokens* victim = nullptr;
    Player* owner = nullptr;
    if (InfoData* info = InfoData::instance()) {
        for (const LoadPlayer& seat : info->players) {
            Player* player = seat.player;
            // Seats are told apart by key, so the turn player's own tokens on the square are not
            // counted.
            if (!player || player->key == turnPlayer->key) continue;
            for (Tokens* token : player->tokens) {
                if (!token || !token->gameObject()->activeInHierarchy() || !token->isOpen() || token->isSafe) continue;
                if (token->currentWaypointNum() != currentWayPointIndex) continue;
                // Later matches overwrite victim and owner, which therefore identify the right
                // token just when the count ends at 1.
                ++count;
                victim = token;
                owner = player;
            }
        }
    }
    engine::Log::Debug(" current way point index --- > " + std::to_string(currentWayPointIndex));
    engine::Log::Debug("count  same place  ----------------- > " + std::to_string(count));
    // The count runs across all opponents: one token each from two different players gives 2 and
    // protects both.
    if (count != 1) {
        // Nobody there, or a block of two or more: the turn passes.
        ShifTurn(turnPlayer->username());
        return;
    }
    // ResetPosition supplies the squares for the walk back, and the victim's own record is changed
    // below before the animation starts.
    std::vector<engine::Vec3> path = victim->ResetPosition();
    // Index and stored value are set to 0 just on the client whose user owns the captured token;
    // the other clients only play the walk.
    if (owner->IsLocalUser()) {
        victim->SetCurrentIndex(0);
        owner->UpdateTokenValue(victim->tokenValue, 0, owner->username());
    }
    // This branch sends no turn handover.
    StartCoroutine(CaptureAnim(victim, std::move(path)));
}

void GameEventHandler::ShifTurn(const std::string& username) {
    // Each client can run the landing check for the same move, so the name test leaves the sending
    // to the turn player's own client.
    if (username != board_support::LocalUserName() || GameRoomState::isPause) return;
    gs::Params vars;
    vars.SetInt("turnId", LoadPlayerTurn::turnId);
    vars.SetBool("turnOver", true);
    vars.SetUtfString("turnOverPlayer", username);
    ServerLink::UpdateUserVariable(vars);
}

engine::Routine GameEventHandler::CaptureAnim(Tokens* token, std::vector<engine::Vec3> path) {
    engine::Log::Debug("From point : " + std::to_string(path.size()));
    token->RemoveTokeFromWaypoints();
    board_support::PlaySfx("cut");
    board_support::Vibrate();
    // In point games a captured token restarts on its start square instead of in its yard.
    const std::size_t first = LoadInfo::IsPointGame() ? 1 : 0;
    // The path is walked from its end to its front. With squares A, B, C a point game keeps B, C
    // and walks C, B, while other games walk C, B, A. The min keeps the start iterator valid for
    // an empty path.
    const std::vector<engine::Vec3> points(path.begin() + static_cast<std::ptrdiff_t>(std::min(first, path.size())),
                                           path.end());
    co_await engine::NextFrame();
    ComponentRef<Tokens> alive(token);
    for (auto it = points.rbegin(); it != points.rend(); ++it) {
        Tokens* t = alive.get();
        // The token can be destroyed while the coroutine waits, so it is fetched again after a
        // suspension instead of being kept as a pointer.
        if (!t) co_return;
        const engine::Vec3 from = t->gameObject()->position();
        double elapsed = 0;
        while (elapsed < kCaptureStepSeconds) {
            co_await engine::NextFrame();
            elapsed += engine::Time().deltaTime;
            if (Tokens* still = alive.get()) {
                // Clamping makes the slide end exactly on the square. With frames of 0.015
                // seconds, the first gives 0.75 and the second 1.5, cut to 1.
                const float f = static_cast<float>(std::min(elapsed / kCaptureStepSeconds, 1.0));
                still->gameObject()->SetPosition(from + (*it - from) * f);
            }
        }
        co_await engine::WaitForSeconds(kCaptureStepSeconds);
    }
    if (Tokens* t = alive.get()) t->ResetToken();
}

// ---- Leaving ----

void GameEventHandler::ExitGame() {
    // The popup's callback can run after the scene is gone, so it holds a reference and checks it
    // rather than capturing this.
    ComponentRef<GameEventHandler> self(this);
    Popup::Show(
        "Warning", "Are you sure you want to end this battle?", "Yes",
        [self] {
            engine::Log::Debug("Exit games");
            if (GameEventHandler* h = self.get()) h->OnLoadLobby();
        },
        "No", [] { Popup::Dismiss(); });
}

void GameEventHandler::OnLoadLobby() {
    if (leaving) return;
    // Set before the leave begins, so a request that comes in while it is running returns at once.
    leaving = true;
    session_support::LeaveRoomAndLoadLobby();
}

void GameEventHandler::LeaveToLobby() {
    // Going through the handler applies its `leaving` flag; the fallback without a handler has no
    // such flag.
    if (GameEventHandler* handler = instance())
        handler->OnLoadLobby();
    else
        session_support::LeaveRoomAndLoadLobby();
}
