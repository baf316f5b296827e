#pragma once

#include "game/session/Subscription.h"
#include "platform/engine/Component.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

// The move counter of ninja and turbo games, the rows of dealt dice of ninja games (rebuilt from
// the game state when a player rejoins) and the extra-move notice.
class MoveManager : public engine::Component {
    LUDO_COMPONENT(MoveManager)
  public:
    engine::GameObject* movesObject = nullptr;
    engine::Text* moveText = nullptr;
    engine::GameObject* diceParent = nullptr;  // the dice still to use; child 0 is not a die
    engine::GameObject* diceTemplate = nullptr;
    engine::GameObject* allDiceParent = nullptr;  // every die of the game; child 0 is not a die
    engine::GameObject* allDiceTemplate = nullptr;
    engine::GameObject* diceObject = nullptr;  // the panel that holds the rows
    engine::GameObject* extraMoveObject = nullptr;
    bool isFilled = false;  // the rows were built

    // Subscribed to GameRoom::OnInfoLoaded and GameRoom::OnTurnLoaded.
    void OnInfoLoaded();
    void OnTurnLoaded();

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    Subscription<> info_;
    Subscription<> turn_;
    int diceMade_ = 0;
    int allDiceMade_ = 0;
};
