#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "ui/tween/OwnedRoutine.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

// The screen shown while a table fills: countdown, entry fee, prize, game mode, the player cards
// and a looping row of dots while players are sought. The room's commands set its properties.
class WaitingScreen : public engine::Component {
    LUDO_COMPONENT(WaitingScreen)
  public:
    engine::Text* counterText = nullptr;
    std::vector<engine::Text*> bootText;      // every label showing the entry fee
    std::vector<engine::Text*> winText;       // every label showing the prize
    std::vector<engine::Text*> gameTypeText;  // every label showing the game mode
    engine::GameObject* waitScreen = nullptr;
    std::vector<engine::GameObject*> waitPlayers;  // the player cards, shown for the table size
    engine::GameObject* midPos = nullptr;          // where the arrival coins fly to
    std::vector<engine::GameObject*> obj;          // the dots of the waiting animation

    // The screen of the loaded scene, found on first use; null when there is none.
    static WaitingScreen* instance();

    int counter() const { return counter_; }
    // "00:" and the number without a leading zero (9 shows "00:9").
    void SetCounter(int seconds);
    double boot() const { return boot_; }
    // "Entry Fee : ₹" and the amount; test and admin users see it without the rupee sign.
    void SetBoot(double amount);
    double win() const { return win_; }
    void SetWin(double amount);
    bool showWaitScreen() const { return showWaitScreen_; }
    // Shows or hides the screen; closing it also stops the background music.
    void SetShowWaitScreen(bool show);
    int totalPlayer() const { return totalPlayer_; }
    // Shows the first 2 cards for 2, otherwise the first 4; hides none.
    void SetTotalPlayer(int total);
    const std::string& gameType() const { return gameType_; }
    void SetGameType(const std::string& type);
    bool showLeave() const { return showLeave_; }
    // True gives the wait up: the client leaves the room and returns to the lobby.
    void SetShowLeave(bool leave);

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    engine::Routine Dots();

    int counter_ = 0;
    double boot_ = 0;
    double win_ = 0;
    bool showWaitScreen_ = false;
    int totalPlayer_ = 0;
    std::string gameType_;
    bool showLeave_ = false;
    OwnedRoutine dots_;
};
