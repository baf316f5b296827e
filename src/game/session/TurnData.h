#pragma once

#include <string>

#include "game/session/Subscription.h"
#include "platform/engine/Component.h"
#include "platform/engine/ui/Event.h"

// Shows whose turn it is: on each turn tick it fills the turn ring of the player in turn and
// colours it by the time left, enables that player's dice when the server allows a roll, and
// resets every seat when the turn passes to another player.
class TurnData : public engine::Component {
    LUDO_COMPONENT(TurnData)
  public:
    bool isTokenMoving = false;
    std::string currentPlayerTurn;  // the player of the last tick seen; empty at scene start

    // Raised when the turn passes to another player (no subscriber in the client).
    static inline engine::Event<> OnTokenMovementCompleted;

    // The component of the loaded scene, found on first use; null when there is none.
    static TurnData* instance();

    // The turn tick (subscribed to GameRoom::OnTurnLoaded).
    void OnTurnLoaded();
    // Every seat with a player: out of turn, dice off, turn elements and indicators hidden, tokens
    // untappable at their resting size.
    void StopAllTurn();
    // Clears isTokenMoving and raises OnTokenMovementCompleted.
    void OnTokenStopped();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    Subscription<> listener_;
};
