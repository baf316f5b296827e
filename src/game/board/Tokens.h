#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/gameserver/Entities.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine
class Player;
class Waypoint;

// The debug overlay of a token: whether it is open, its step count and its square.
struct LoadHelp {
    engine::GameObject* obj = nullptr;
    engine::Image* isOpenIamge = nullptr;
    engine::Text* currentIndexText = nullptr;
    engine::Text* currentWayPointText = nullptr;
};

// One token of a seat: where it stands on its seat's path, the way back to its yard, and its
// button. The local game's choice of tokens lives here; the server game's is Tokens_Multiplayer.
class Tokens : public engine::Component {
    LUDO_COMPONENT(Tokens)
  public:
    Tokens() = default;
    // A copy keeps its fields and none of the listeners of the original.
    Tokens(const Tokens& other);

    int tokenValue = 0;  // the number within the seat that server records and user variables use
    Player* player = nullptr;
    bool isSafe = false;
    bool isHomePath = false;
    bool home = false;
    bool canPlay = false;
    std::vector<Waypoint*> wayPoints;         // the rest of the path still ahead
    std::vector<engine::Vec3> reversePoints;  // the yard position, then every square walked (world)
    engine::Vec3 startPoition;                // the place in the yard (world)
    engine::GameObject* tokenParent = nullptr;
    engine::Button* tokenButton = nullptr;
    engine::Image* defaultTokenImage = nullptr;
    engine::GameObject* tokenIndicator = nullptr;
    engine::Vec3 baseValue{1, 1, 1};  // the resting scale
    LoadHelp loadhelp;

    bool isOpen() const { return isOpen_; }
    void SetIsOpen(bool open);
    // Steps taken along the seat's path; 0 in the yard.
    int currentIndex() const { return currentIndex_; }
    void SetCurrentIndex(int index);
    // The place number of the square it stands on; -1 after a reset.
    int currentWaypointNum() const { return currentWaypointNum_; }
    void SetCurrentWaypointNum(int place);

    virtual void OnUserVariableUpdated(const gs::UserPtr& user, const std::vector<std::string>& changedNames);
    // The local game's tap: only while `canPlay`; opens a yard token or moves an open one.
    virtual void OnTokenClick();
    // The local game's check against the seat's roll.
    virtual void OnPlayerble();

    // `canPlay` when the path ahead has at least `face` squares and the token is not home.
    void OnOpen(int face);
    // The button and the touch target on or off.
    void MakeInteractable(bool on);
    // Applies `baseValue` / sets it and applies it.
    void Scale();
    void ResizeTo(engine::Vec3 v);
    // Hides the indicator and applies the resting scale.
    void OnReset();
    // Takes the token off every square of its seat's path.
    void RemoveTokeFromWaypoints();
    // Clears isHomePath, isOpen and isSafe; returns the way back (`reversePoints`).
    std::vector<engine::Vec3> ResetPosition();
    // Puts the token back: in its yard, or (tournament, turbo, ninja) open on its start square.
    void ResetToken();

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void ShowHelp();

    bool isOpen_ = false;
    int currentIndex_ = 0;
    int currentWaypointNum_ = -1;
    int clickListener_ = 0;
    int variableListener_ = 0;
};
