#pragma once

#include <string>
#include <vector>

#include "game/session/Subscription.h"
#include "platform/engine/Component.h"
#include "ui/tween/OwnedRoutine.h"
#include "util/SessionRecords.h"

namespace engine {
class Button;
class GameObject;
class ParticleSystem;
class Text;
}  // namespace engine
class Player;
class WinnerItemList;

// The result screen: from the server's "winner" in online games (and back to the lobby by itself
// 5 seconds later), from the board's own finishes in games decided on the device.
class OnWinner : public engine::Component {
    LUDO_COMPONENT(OnWinner)
  public:
    OnWinner() = default;
    OnWinner(const OnWinner& other) = default;
    ~OnWinner() override;

    engine::GameObject* rowTemplate = nullptr;  // a result row (WinnerItemList), hidden
    engine::GameObject* parent = nullptr;       // the rows go here; child 0 is not a row
    engine::GameObject* winPopup = nullptr;
    engine::Button* menuButton = nullptr;
    std::vector<engine::ParticleSystem*> system;  // the win celebration
    std::vector<Player*> players;                 // the seats of a game decided on the device
    engine::GameObject* youWin = nullptr;
    engine::GameObject* youLoose = nullptr;
    engine::Text* wonText = nullptr;
    engine::Text* myRankText = nullptr;
    engine::Text* winnerNameText = nullptr;
    WinnerItemList* winnerItemList = nullptr;  // the summary row of the local player
    // The check of the game's dice: a line with a tick when every roll matched, a warning otherwise.
    engine::Text* diceCheckText = nullptr;
    engine::GameObject* diceCheckTick = nullptr;
    engine::GameObject* diceCheckWarning = nullptr;

    // True from the moment the component is enabled until a result is shown.
    static inline bool isGameRunning = false;

    // The online result (subscribed to GameRoom::onWinner).
    void OnServerWin();
    // A finish in a game decided on the device (subscribed to GameController::OnPlayerWin).
    void OnPlayerWin(const std::string& userName, int winnerCount, TokenColor color);
    void OnBackToLobby();
    void OnGameWinnerDeclare();

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    WinnerItemList* MakeRow();
    void ShowDiceCheck();
    engine::Routine LeaveAfterResult();

    OwnedRoutine leave_;
    Subscription<> winner_;
    Subscription<const std::string&, int, TokenColor> localWin_;
    int menuListener_ = 0;
    int rowsMade_ = 0;
};
