#pragma once

#include <string>
#include <vector>

#include "game/session/GameRecords.h"
#include "game/session/Subscription.h"
#include "platform/engine/Component.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine
class PlayerWaitItemList;

// Turns the server's player slots into seats on the screen: the local player always sits in seat
// 0 and the others follow in the server's order, each newly seated player gets a colour by turning
// on from the local player's colour, every full game state refreshes the seated players, players
// who left get the "left" marker, and the waiting-room cards fill as players arrive. A seat and
// its colour are fixed when a player is first seated.
class InfoData : public engine::Component {
    LUDO_COMPONENT(InfoData)
  public:
    std::vector<LoadPlayer> twoPlayers;
    std::vector<LoadPlayer> threePlayers;
    std::vector<LoadPlayer> fourPlayers;  // the seat list in use
    std::vector<LoadPlayer> players;      // the seats; set to fourPlayers on the first game state
    std::vector<PlayerWaitItemList*> waitPlayers;
    engine::GameObject* privateTableObject = nullptr;
    engine::Text* privateTableCodeText = nullptr;
    bool isSet = false;

    // The seating of the loaded scene, found on first use; null when there is none.
    static InfoData* instance();

    // Seats and refreshes the players from LoadInfo (subscribed to GameRoom::OnInfoLoaded).
    void OnInfoLoaded();
    // Some seat's player has exactly this user name.
    bool isPlayerPresent(const std::string& username) const;
    // Seats a player in the seat whose seatIndex is `index`, with colour tokenSprite[tokenSpriteIndex].
    void AddPlayer(const std::string& username, int index, const std::string& tokenData, const std::string& nickName,
                   bool isPlayer, int tournamentPoints, int tokenSpriteIndex, double amount, int avatar);
    // Refreshes the first seated player of that name.
    void UpdatePlayer(const std::string& username, const std::string& tokenData, int missCount, int tournamentPoints,
                      double amount);

    // The player of the first seat whose non-empty user name equals `username` exactly; null for
    // none. The turn, dice and result components find seats with it.
    static Player* FindPlayer(const std::string& username);

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    Subscription<> listener_;
};
