#pragma once

#include <string>
#include <vector>

#include "game/board/SpriteRecords.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/ui/Event.h"
#include "ui/tween/OwnedRoutine.h"
#include "util/SessionRecords.h"

namespace engine {
class GameObject;
}
class Player;
class Tokens;

// The board controller. In every board scene it keeps the server connection alive with "ping"
// every 4 seconds while the link is connected. In the game on one device (when `runLocalGame` is
// set) it seats the players, hands out the turns and applies the rules after each move.
class GameController : public engine::Component {
    LUDO_COMPONENT(GameController)
  public:
    GameController() = default;
    GameController(const GameController& other);

    engine::GameObject* moveParent = nullptr;
    std::vector<DiceSprite> diceSpriteList;  // the local game's dice faces, one set for all colours
    // The local turn ends when a counter that starts at 1 and adds each frame's duration reaches
    // this value: after 25 seconds.
    static inline int turnTIme = 26;
    std::vector<engine::GameObject*> twoPlayers;
    std::vector<engine::GameObject*> fourplayers;  // the four seats in board order, each with a Player
    std::vector<engine::GameObject*> currentPlayers;
    int turnPlayerIndex = 0;
    bool breakTurn = false;
    int winnerCount = 0;
    bool isGameOver = false;
    // Seats the local game at scene start; left off in the server game, whose seats the session lays out.
    bool runLocalGame = false;

    // Raised when a local player finishes: user name, finishing place, colour.
    static inline engine::Event<const std::string&, int, TokenColor> OnPlayerWin;
    static inline engine::Event<> onGameover;
    // Raised when a local turn starts (also when the same player plays again), once the turn
    // indicators and the dice are shown; whoever plays that seat acts on it.
    static inline engine::Event<Player*> OnTurnStarted;

    // The controller of the scene (set when it is enabled); null when there is none.
    static GameController* instance();
    static engine::GameObject* getMoveParent();
    // The `dice` of the last entry whose `num` is `face`; the colour is not used; empty for none.
    static std::string GetSprite(int face, int colour);
    // Ends the running local turn at the next frame.
    static void ShifTurn();
    // The local rules after a move ended on `place`.
    static void CheckPlayerOnSamePoint(Player* turnPlayer, int place, bool reachedHome);
    static void CallApi(bool isWin);

    void OnTurnDistribute(int index);
    void RestartTurn();
    void OnTurnOver();
    void ComputerCheck(Player* player);
    void OnResetToken(Tokens* token);
    void BackToLobby();
    void LoadLobby();

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

  private:
    engine::Routine SendPing();
    engine::Routine DistibuteTurn(Player* player);
    engine::Routine OnPlayerWinAPI(std::string username, bool isWinner);
    engine::Routine CaptureAnim(std::vector<engine::Vec3> walked, Tokens* token, Player* mover);
    void CheckSamePoint(Player* turnPlayer, int place, bool reachedHome);
    Player* PlayerAt(std::size_t index) const;

    OwnedRoutine ping_;
    OwnedRoutine turn_;
};
