#pragma once

#include <string>

#include "game/session/Subscription.h"
#include "platform/engine/Component.h"
#include "platform/gameserver/Entities.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
namespace gs {
class Params;
}
class EmojiItem;
class Panel;

// A player's profile as the card at the table shows it ("gp" answer, key "d").
struct LoadData {
    std::string username;
    std::string nickname;
    int avatar = 0;
    int gameWon = 0;
    double winnings = 0;
    double fee = 0;
    int classicGameWin = 0;
    int pointGameWin = 0;
    int quickGameWin = 0;
    int totalGames = 0;
    double amount = 0;

    // False for a text that is not a JSON object; missing keys keep their defaults.
    static bool FromText(const std::string& text, LoadData* out);
};

// The profile card at the table: tapping a seat's avatar asks the server for that player's profile
// ("gp") and opens the card with it; one request at a time. The emoji picker's choice goes to the
// room as an emoji message. A refused request shows the server's text and sends nothing more.
class GameProfile : public engine::Component {
    LUDO_COMPONENT(GameProfile)
  public:
    Panel* profilePanel = nullptr;
    engine::Text* amountText = nullptr;
    engine::Text* nickanmeText = nullptr;
    engine::Text* usernameText = nullptr;
    engine::Text* totalGamesText = nullptr;
    engine::Text* gameWonText = nullptr;
    engine::Text* winnningText = nullptr;
    engine::Text* feeText = nullptr;
    engine::Text* classicGameWonText = nullptr;
    engine::Text* pointGameWonText = nullptr;
    engine::Text* quickGameWonText = nullptr;
    engine::Text* otherGameWonText = nullptr;
    engine::Image* avatarImage = nullptr;
    bool showProfile = false;  // a profile request is outstanding

    // Sends "gp" for the player unless a request is outstanding.
    void ShowProfile(const std::string& username);
    // Sends the emoji as a public message of the current room.
    void SendEmoji(EmojiItem* item);
    void OnExtensionResponseRecieved(const std::string& cmd, const gs::Params& params, const gs::RoomPtr& room);

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Fill(const LoadData& data);

    Subscription<const std::string&> seatTapped_;
    Subscription<EmojiItem*> emojiChosen_;
    Subscription<const std::string&, const gs::Params&, const gs::RoomPtr&> responses_;
};
