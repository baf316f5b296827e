#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/session/GameRecords.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/ui/Event.h"
#include "ui/tween/OwnedRoutine.h"
#include "util/SessionRecords.h"

namespace engine {
class Button;
class GameObject;
class Image;
class ParticleSystem;
class Text;
}  // namespace engine
class PlayerProfile;
class Tokens;
class Waypoint;

// A seat of the board: its four tokens, the path its colour walks, its panel's display values and
// the walk of a token square by square. The local game's rules use this class; the server game's
// seat is Player_Multiplayer.
class Player : public engine::Component {
    LUDO_COMPONENT(Player)
  public:
    Player() = default;
    Player(const Player& other);

    std::string key;  // tells the seats apart in the local capture search
    TokenColor color_ = TokenColor::RED;
    std::vector<Waypoint*> wayPoints;  // the colour's path, start square first, home square last
    std::vector<Tokens*> tokens;
    engine::GameObject* tokensParent = nullptr;  // the yard
    PlayerProfile* profile = nullptr;
    PlayerType playerType = PlayerType::Player;
    bool isMyturn = false;
    bool open = false;  // some token is out of its yard
    int diceNum = 0;
    int totalHomeCount = 0;
    int rank = 0;
    bool isNewData = false;  // a token-state record is being applied
    Tokens* playableToken = nullptr;
    std::vector<Waypoint*> movePoints;
    Waypoint* playbleTokenPlace = nullptr;
    engine::ParticleSystem* winParticle = nullptr;
    std::vector<engine::GameObject*> missObject;   // the five chance marks
    std::vector<engine::GameObject*> crossObject;  // the missed-turn marks behind them
    engine::Text* tournamentPointText = nullptr;
    engine::GameObject* tournamentPointsObject = nullptr;
    engine::Button* profileButton = nullptr;
    engine::GameObject* leaveObject = nullptr;
    engine::GameObject* msgObject = nullptr;
    engine::Image* emoji = nullptr;
    std::vector<engine::Vec3> TokenPlace;
    std::string url;
    bool isPlayer = false;

    static inline engine::Event<> OnDiceValueSet;
    // Raised with the seat's user name when its profile button is tapped.
    static inline engine::Event<const std::string&> showProfile;

    // ---- Display properties ----
    const std::string& username() const { return username_; }
    // Stores the name; shows the panel and every missed-turn mark.
    void SetUsername(std::string name);
    const std::string& nickName() const { return nickName_; }
    void SetNickName(std::string name);
    double amount() const { return amount_; }
    // Shown with two decimals.
    void SetAmount(double value);
    int avatar() const { return avatar_; }
    void SetAvatar(int value);
    int tournamentPoints() const { return tournamentPoints_; }
    // Shown only in tournament, turbo and ninja games.
    void SetTournamentPoints(int points);
    bool isWinner() const { return isWinner_; }
    // Plays the win particles when set.
    void SetIsWinner(bool winner);

    // ---- Tokens ----
    const Data& tokenData() const { return tokenData_; }
    // Places every token from the server's token states.
    void SetTokenData(const Data& data);
    // Shows the four tokens and the panel's dice.
    void EnableToken();
    // Takes every token off its square and hides it.
    void OnDisableToken();
    // For each token: indicator hidden, resting scale, not playable.
    void OnResetOnTurn();
    // Every token not clickable, at its resting scale, its indicator hidden.
    void DisableToken();
    void DisableTokenIndicator();
    // `open` = some token is open.
    void OnResetPlayerToken();
    // Walks `token` `moveCount` squares along its path (refused when the path is too short).
    void MoveToken(Tokens* token, int moveCount);
    // The local game's token choice after a roll of `face`.
    void setToken(int face);
    // The local game's opening of a yard token onto the start square.
    void OnFirstOpen(Tokens* token);
    // Shows 5 - `miss` chance marks.
    void HandleMissCount(int miss);
    void OnProfileClick();
    void StopRoutines();
    Player* getPlayerClass() { return this; }

    // Reports a token's new step count (the server seat publishes it; the local seat does not).
    virtual void UpdateTokenValue(int tokenValue, int count, const std::string& owner);
    virtual void SetMoveParent(Tokens* /*token*/) {}
    // The capture and turn check after a token stopped.
    virtual void CheckPlayerPoint(bool reachedHome);

    // Whether this seat is the signed-in user's (names compared ignoring case).
    bool IsLocalUser() const;

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    engine::Routine AnimToken(Tokens* token, std::vector<Waypoint*> squares);
    // The end of a walk: the token stands on its last square, the square is laid out and the
    // capture and turn check runs.
    void EndWalk();
    // A walk cut short by the next move of the seat ends at once, so its capture check still runs.
    void FinishRunningWalk();
    void PlaceToken(Tokens* token, const LoadTokenData& record);

    std::string username_;
    std::string nickName_;
    double amount_ = 0;
    int avatar_ = 0;
    int tournamentPoints_ = 0;
    bool isWinner_ = false;
    Data tokenData_;
    OwnedRoutine animToken_;
    // The walk AnimToken is showing, until its end has run.
    struct Walk {
        Tokens* token = nullptr;
        Waypoint* last = nullptr;
        bool added = false;  // the token is already on the last square's list
    };
    std::optional<Walk> walk_;
    int profileListener_ = 0;
};
