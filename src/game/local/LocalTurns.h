#pragma once

#include <utility>
#include <vector>

#include "game/local/PlayerLocalPreference.h"
#include "platform/engine/Component.h"

namespace engine {
class Button;
}
class GameController;
class Player;

// Plays the seats of a game on one device at the start of each turn: a seat of a person gets
// its dice buttons (the others' are locked) and its "your turn" label, so the device can be
// handed round; a computer seat rolls by itself two seconds later (GameController::ComputerCheck)
// and picks its token by itself. Against the computer every seat but the first is a computer.
class LocalTurns : public engine::Component {
    LUDO_COMPONENT(LocalTurns)
  public:
    LocalTurns() = default;
    // A copy starts with no turn offered and no listeners of its own.
    LocalTurns(const LocalTurns& other)
        : Component(other), controller(other.controller), opponents(other.opponents), ownAvatar(other.ownAvatar) {}

    GameController* controller = nullptr;
    LocalOpponents opponents = LocalOpponents::Friends;
    int ownAvatar = 0;  // the person's avatar on the first seat

    // Hands the turn that just started to whoever plays `player`.
    void OnTurn(Player* player);

    void VisitRefs(const engine::RefVisitor& v) override { v(controller); }

  protected:
    void OnEnable() override;
    void OnDisable() override;
    // The rules unlock the mover's dice after every move, also when its turn is over; only the
    // person whose turn was offered and who has not rolled yet keeps a dice that takes taps.
    // After that person's roll, their movable tokens are marked.
    void LateUpdate() override;

  private:
    // Who plays each seat; once, when the first turn starts (after the controller has seated them).
    void AssignSeats();

    void Unlisten();

    int turnListener_ = 0;
    bool assigned_ = false;
    Player* offered_ = nullptr;  // the person whose turn started last
    bool rolled_ = false;        // ... and who has tapped the dice since
    std::vector<std::pair<engine::Button*, int>> rollListeners_;
};
