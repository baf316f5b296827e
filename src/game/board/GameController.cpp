/*
 * Runs the turn cycle of a game played on one device, and pings the server while connected. Start
 * seats the players and OnTurnDistribute hands the first turn to the DistibuteTurn routine, which
 * waits until the time runs out or breakTurn is set, then moves on through OnTurnOver.
 * CheckSamePoint settles a finished move: it sends captured tokens back, records winners, and
 * either restarts the current turn or sets breakTurn to pass it on. Calls such as ShifTurn and
 * GetSprite reach the component through g_instance, which OnEnable sets, and have no effect or
 * return an empty result without it.
 */
#include "game/board/GameController.h"

#include "core/ServerLink.h"
#include "game/board/BoardHooks.h"
#include "game/board/BoardSupport.h"
#include "game/board/Player.h"
#include "game/board/PlayerProfile.h"
#include "game/board/Tokens.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "services/CommonHost.h"
#include "services/Delayed.h"
#include "ui/tween/Interpolate.h"
#include "util/Rand.h"

namespace {
ComponentRef<GameController> g_instance;
constexpr double kPingSeconds = 4;

void LoadLobbyScene() {
    if (auto* engine = engine::Engine::Current()) engine->LoadScene("Lobby");
}
}  // namespace

// The routine handles ping_ and turn_ are left out of the list, so a copy does not share the
// running routines of its source.
GameController::GameController(const GameController& other)
    : Component(other),
      moveParent(other.moveParent),
      diceSpriteList(other.diceSpriteList),
      twoPlayers(other.twoPlayers),
      fourplayers(other.fourplayers),
      currentPlayers(other.currentPlayers),
      turnPlayerIndex(other.turnPlayerIndex),
      breakTurn(other.breakTurn),
      winnerCount(other.winnerCount),
      isGameOver(other.isGameOver),
      runLocalGame(other.runLocalGame) {}

void GameController::VisitRefs(const engine::RefVisitor& v) {
    v(moveParent);
    // Bound by reference so that the visitor gets the list's own pointers and not copies of them.
    for (auto*& o : twoPlayers) v(o);
    for (auto*& o : fourplayers) v(o);
    for (auto*& o : currentPlayers) v(o);
}

GameController* GameController::instance() { return g_instance.get(); }

engine::GameObject* GameController::getMoveParent() {
    GameController* c = instance();
    return c ? c->moveParent : nullptr;
}

std::string GameController::GetSprite(int face, int /*colour*/) {
    GameController* c = instance();
    if (!c) return {};
    std::string found;
    // There is no early exit, so when several entries have the same number the last one wins.
    for (const DiceSprite& s : c->diceSpriteList)
        if (s.num == face) found = s.dice;
    return found;
}

void GameController::ShifTurn() {
    if (GameController* c = instance()) c->breakTurn = true;
}

void GameController::CheckPlayerOnSamePoint(Player* turnPlayer, int place, bool reachedHome) {
    if (GameController* c = instance()) c->CheckSamePoint(turnPlayer, place, reachedHome);
}

void GameController::CallApi(bool /*isWin*/) {
    if (GameController* c = instance()) c->StartCoroutine(c->OnPlayerWinAPI({}, false));
}

void GameController::OnEnable() {
    g_instance = ComponentRef<GameController>(this);
    winnerCount = 0;
    isGameOver = false;
    ping_.Start(*this, SendPing());
}

void GameController::OnDisable() {
    ping_.Stop(*this);
    // Another controller may have been enabled in the meantime; its registration must survive this
    // one being disabled.
    if (g_instance.get() == this) g_instance = {};
}

engine::Routine GameController::SendPing() {
    // The loop ends with the connection; only the next enable starts it again.
    while (ServerLink::connected()) {
        ServerLink::SendExtensionRequest("ping", gs::Params());
        co_await engine::WaitForSeconds(kPingSeconds);
    }
}

Player* GameController::PlayerAt(std::size_t index) const {
    // A negative index cast to size_t becomes huge, so this check turns it away as well.
    if (index >= currentPlayers.size() || !currentPlayers[index]) return nullptr;
    return currentPlayers[index]->GetComponent<Player>();
}

// ---- The game on one device ----

void GameController::Start() {
    // The two-player case below reads fourplayers[first] with `first` starting at 0, so the list
    // must not be empty.
    if (!runLocalGame || fourplayers.empty()) return;
    currentPlayers.clear();
    switch (UserStats::totalPlayer) {
        case TotalPlayer::FOUR:
            currentPlayers = fourplayers;
            break;
        case TotalPlayer::THREE:
            currentPlayers.assign(fourplayers.begin(),
                                  fourplayers.begin() + std::min<std::size_t>(3, fourplayers.size()));
            break;
        case TotalPlayer::TWO: {
            std::size_t first = 0;
            for (std::size_t i = 0; i < fourplayers.size(); ++i) {
                Player* p = fourplayers[i] ? fourplayers[i]->GetComponent<Player>() : nullptr;
                if (p && p->color_ == UserStats::tokenColor) {
                    first = i;
                    break;
                }
            }
            // Seats 0 and 2 face each other, as do 1 and 3: first = 1 gives 3, and first = 3 gives
            // 1. When no seat has the chosen colour, `first` stays 0 and the pair is 0 and 2.
            const std::size_t opposite = first < 2 ? first + 2 : first - 2;
            currentPlayers.push_back(fourplayers[first]);
            if (opposite < fourplayers.size()) currentPlayers.push_back(fourplayers[opposite]);
            break;
        }
    }
    for (std::size_t i = 0; i < currentPlayers.size(); ++i) {
        Player* p = PlayerAt(i);
        if (!p) continue;
        p->EnableToken();
        const std::string name = i < UserStats::locaPlayerNames.size() ? UserStats::locaPlayerNames[i] : std::string();
        p->SetUsername(name);
        p->SetNickName(name);
        // ComputerCheck returns early for this type, so no dice are clicked automatically for
        // these players.
        p->playerType = PlayerType::Player;
    }
    turnPlayerIndex = Rand::GetInt(static_cast<int>(currentPlayers.size()));
    OnTurnDistribute(turnPlayerIndex);
}

void GameController::OnTurnDistribute(int index) {
    if (isGameOver) return;
    // Clearing every flag before setting one leaves a single player with isMyturn, which is how
    // RestartTurn finds whose turn it is.
    for (std::size_t i = 0; i < currentPlayers.size(); ++i)
        if (Player* p = PlayerAt(i)) p->isMyturn = false;
    Player* p = PlayerAt(static_cast<std::size_t>(index));
    if (!p) return;
    p->isMyturn = true;
    turn_.Start(*this, DistibuteTurn(p));
}

engine::Routine GameController::DistibuteTurn(Player* player) {
    PlayerProfile* profile = player->profile;
    if (profile) {
        for (engine::GameObject* o : profile->turnindicator)
            if (o) o->SetActive(true);
        profile->OnDiceShow();
    }
    OnTurnStarted.Invoke(player);
    // The count starts at 1, so the wait is one second shorter than turnTIme: a value of 15 gives
    // about 14 seconds.
    float counter = 1;
    while (counter < static_cast<float>(turnTIme) && !breakTurn) {
        co_await engine::NextFrame();
        counter += engine::Time().deltaTime;
    }
    // Once the game is over the chain stops here, and no further turn is handed out.
    if (isGameOver) co_return;
    // Cleared before the next turn begins, which would otherwise end without any wait.
    breakTurn = false;
    if (profile) {
        profile->HideTurnIndicators();
        profile->sixCount = 0;
    }
    player->OnResetOnTurn();
    co_await engine::WaitForSeconds(0.3);
    OnTurnOver();
}

void GameController::OnTurnOver() {
    const int n = static_cast<int>(currentPlayers.size());
    if (n == 0) return;
    // Winners are passed over. The loop may go once round and one step more, so a sole remaining
    // player gets the turn again; if all have won, no turn starts.
    for (int skips = 0; skips <= n; ++skips) {
        turnPlayerIndex = (turnPlayerIndex + 1) % n;
        Player* p = PlayerAt(static_cast<std::size_t>(turnPlayerIndex));
        if (p && !p->isWinner()) {
            OnTurnDistribute(turnPlayerIndex);
            return;
        }
    }
}

void GameController::RestartTurn() {
    for (std::size_t i = 0; i < currentPlayers.size(); ++i) {
        Player* p = PlayerAt(i);
        if (p && p->isMyturn) {
            // The same player gets the full waiting time again, without passing through
            // OnTurnOver.
            turn_.Start(*this, DistibuteTurn(p));
            return;
        }
    }
}

void GameController::CheckSamePoint(Player* mover, int place, bool reachedHome) {
    if (!mover) return;
    Tokens* captured = nullptr;
    std::vector<engine::Vec3> walked;
    for (std::size_t i = 0; i < currentPlayers.size(); ++i) {
        Player* other = PlayerAt(i);
        if (!other || other->key == mover->key) continue;
        for (Tokens* t : other->tokens) {
            // Only an unsafe token on exactly this waypoint is taken, and at most one from each
            // opponent.
            if (!t || t->currentWaypointNum() != place || t->isSafe) continue;
            walked = t->ResetPosition();
            captured = t;
            break;
        }
    }
    for (std::size_t i = 0; i < currentPlayers.size(); ++i)
        if (Player* p = PlayerAt(i))
            for (Tokens* t : p->tokens)
                if (t) t->MakeInteractable(true);
    if (mover->totalHomeCount > 3) {
        ++winnerCount;
        mover->SetIsWinner(true);
        // Taken after the increment, so the first winner has rank 1.
        mover->rank = winnerCount;
        OnPlayerWin.Invoke(mover->username(), winnerCount, mover->color_);
        // The flag outlives a RestartTurn made further down in this call: the restarted turn skips
        // its wait and passes to the next player.
        ShifTurn();
    }
    // Play goes on until one player is left without a win: with four players the third win ends
    // the game, with two the first.
    if (winnerCount < static_cast<int>(currentPlayers.size()) - 1) {
        if (captured) {
            StartCoroutine(CaptureAnim(walked, captured, mover));
            return;
        }
        mover->OnResetOnTurn();
        if (mover->profile) mover->profile->SetDiceButtonsInteractable(true);
        if (reachedHome || mover->diceNum == 6)
            RestartTurn();
        else
            ShifTurn();
        return;
    }
    // The turn routine resumes only after both flags are set, so it leaves its wait and then stops
    // at its isGameOver check.
    ShifTurn();
    isGameOver = true;
}

engine::Routine GameController::CaptureAnim(std::vector<engine::Vec3> walked, Tokens* token, Player* mover) {
    co_await engine::NextFrame();
    board_support::PlaySfx("cut");
    board_support::Vibrate();
    Interpolate::StopGuard step;
    // Steps back from the last point to the first, 0.1 seconds each: three points are visited as
    // 2, 1, 0. The test comes before the decrement takes effect in the body, so the unsigned index
    // never wraps there and an empty path is skipped.
    for (std::size_t i = walked.size(); i-- > 0;) {
        step.running = Interpolate::Position(token->gameObject(), token->gameObject()->position(), walked[i], 0.1f);
        co_await engine::WaitForSeconds(0.1);
    }
    // A capture earns a fresh turn for the player who holds isMyturn.
    RestartTurn();
    token->ResetToken();
    mover->OnResetOnTurn();
    if (mover->profile) mover->profile->SetDiceButtonsInteractable(true);
}

void GameController::ComputerCheck(Player* player) {
    if (!player || player->playerType == PlayerType::Player || !player->profile) return;
    player->profile->SetDiceButtonsInteractable(false);
    // The profile may be gone by the time the delayed click runs, so it is looked up again through
    // the reference.
    ComponentRef<PlayerProfile> profile(player->profile);
    Delayed::Function(
        [profile] {
            if (PlayerProfile* p = profile.get()) p->OnDiceClick();
        },
        2.f);
}

void GameController::OnResetToken(Tokens* token) {
    if (token) token->ResetToken();
}

void GameController::BackToLobby() { LoadLobbyScene(); }

void GameController::LoadLobby() {
    // An unset hook counts as no game running; it is tested first because calling an empty
    // std::function throws.
    if (BoardHooks::isGameRunning && BoardHooks::isGameRunning())
        StartCoroutine(OnPlayerWinAPI({}, false));
    else
        LoadLobbyScene();
}

engine::Routine GameController::OnPlayerWinAPI(std::string, bool) {
    co_await engine::NextFrame();
    // The lambda captures nothing, so it does not depend on this component when it runs.
    Delayed::Function([] { LoadLobbyScene(); }, 2.f);
}
