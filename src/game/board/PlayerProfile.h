#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "ui/tween/OwnedRoutine.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine
class Player;

// The panel of a seat: name, avatar, amount, the dice and its buttons, the turn clock and the
// indicators of whose turn it is. This class rolls the dice itself (the local game); the server
// game's panel is PlayerProfile_Multiplayer.
class PlayerProfile : public engine::Component {
    LUDO_COMPONENT(PlayerProfile)
  public:
    PlayerProfile() = default;
    PlayerProfile(const PlayerProfile& other);

    engine::Text* usernameText = nullptr;
    engine::Text* amountText = nullptr;
    engine::Image* playerImage = nullptr;
    std::vector<engine::Button*> diceButton;
    Player* player = nullptr;
    std::vector<engine::Image*> turnImage;                // the turn clock
    std::vector<engine::GameObject*> myObjects;           // shown in the local player's turn
    std::vector<engine::GameObject*> otherPlayerObjects;  // shown in another player's turn
    std::vector<engine::GameObject*> turnindicator;       // shown in turn until the roll
    engine::GameObject* dice_ = nullptr;                  // the dice of the turn; holds the "OpenAnimation" player
    engine::Image* diceImage = nullptr;
    std::string defaultDiceImage;  // the face shown before a roll
    int sixCount = 0;
    engine::GameObject* dice = nullptr;  // shown when a player takes the seat
    engine::Image* profileBg = nullptr;
    std::string url;

    // A tap on any dice button.
    virtual void OnDiceClick();
    // Ends the turn after a roll that allows no move.
    virtual void OnShiftTurn();

    // The default face on `diceImage`, and `dice_` shown.
    void OnDiceShow();
    void ShowMyElements();
    void ShowOtherPlayerElements();
    // Hides every other-player element and every own element.
    void HideMyElements();
    // Animates the server's face `face` on this panel (restarting a running animation).
    void OnGetDiceNumber(int face);
    // A one-second random roll ending on `face` (no caller in the board).
    void OnOtherDiceAnim(int face);
    // Enables the animator of every dice button and makes the buttons not interactable.
    void OnDiceAnimStart();
    void OnSoundPlayed();
    // The local game's check of a roll.
    void CheckToken(int face);
    void ChangeTunImageColor() {}

    void SetDiceButtonsInteractable(bool on);
    void HideTurnIndicators();

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

    // The server game's dice result; run by OnGetDiceNumber.
    engine::Routine MutiPlayerDiceAnim(int face);
    engine::Routine DiceAnim();
    engine::Routine OtherDiceAnim(int face);

    OwnedRoutine diceAnim_;
    OwnedRoutine multiDiceAnim_;
    OwnedRoutine otherDiceAnim_;

  private:
    std::vector<int> clickListeners_;
};
