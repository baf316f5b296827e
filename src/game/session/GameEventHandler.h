#pragma once

#include <string>
#include <vector>

#include "game/board/SpriteRecords.h"
#include "game/session/GameRecords.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "util/SessionRecords.h"

namespace engine {
class Image;
}
class Player;
class Tokens;

// The game scene's hub after a token lands: it decides whether an opponent's token is captured
// (and walks it back), otherwise hands the turn on through user variables; it asks before the
// player abandons a game and performs the one way out of the room. It also holds the scene's
// colour tables, whose order is the colour rotation of the seating.
class GameEventHandler : public engine::Component {
    LUDO_COMPONENT(GameEventHandler)
  public:
    GameEventHandler() = default;
    GameEventHandler(const GameEventHandler& other) = default;
    ~GameEventHandler() override;

    std::vector<LoadBoard> boardColor;     // the board picture per local colour
    std::vector<TokenSprite> tokenSprite;  // per colour: token, flash, panel background
    engine::Image* mainBoardBg = nullptr;
    bool leaving = false;  // a leave is under way: later leaves do nothing

    // The handler of the loaded scene, found on first use; null when there is none.
    static GameEventHandler* instance();

    // After a token of `turnPlayer` stopped on square `currentWayPointIndex`: a lone opponent
    // token there that is open and not on a safe square is captured; otherwise the turn is handed on.
    static void OnOtherAtSamePoint(Player* turnPlayer, int currentWayPointIndex, bool isIn);
    // Hands the turn on when `username` is the local user and the app is not paused: "turnId",
    // "turnOver" and "turnOverPlayer" in one update.
    void ShifTurn(const std::string& username);
    // The exit confirmation.
    void ExitGame();
    // Leaves the room and loads "Lobby"; only the first call per scene does anything.
    void OnLoadLobby();
    // The flash of the first tokenSprite entry of that colour; empty when absent.
    static std::string GetTokenAnimSprite(TokenColor color);

    // The way out from anywhere: the scene handler's leave, or a plain leave when the scene has none.
    static void LeaveToLobby();

    void VisitRefs(const engine::RefVisitor& v) override { v(mainBoardBg); }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    bool hooksSet_ = false;
    void CheckSamePoint(Player* turnPlayer, int currentWayPointIndex);
    engine::Routine CaptureAnim(Tokens* token, std::vector<engine::Vec3> path);
};
