#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "util/SessionRecords.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

// One row of the result list: name, place, prize and avatar; the first place has its own look.
class WinnerItemList : public engine::Component {
    LUDO_COMPONENT(WinnerItemList)
  public:
    engine::Text* usernameText = nullptr;
    engine::Text* winPlaceText = nullptr;
    engine::Text* winAmountText = nullptr;
    engine::Image* avatarImage = nullptr;
    engine::Image* bg = nullptr;
    engine::Image* winTextbg = nullptr;
    engine::Image* amountTextBg = nullptr;
    std::string winSprite;
    std::string defaultBgSprite;
    std::string winTextbgWinSprite;
    std::string winTextDefaultBgSprite;
    std::string amountTextWinSprite;
    std::string amountTextDefaultBgSprite;

    const std::string& username() const { return username_; }
    void SetUsername(std::string name);
    int winPlace() const { return winPlace_; }
    // Shows the place and picks the look: place 1 the winner's pictures and a white name,
    // every other place the default pictures and a black name.
    void SetWinPlace(int place);
    double amount() const { return amount_; }
    // The prize in its default decimal text.
    void SetAmount(double value);
    int avatar() const { return avatar_; }
    void SetAvatar(int value);
    TokenColor tokenColor() const { return tokenColor_; }
    void SetTokenColor(TokenColor colour) { tokenColor_ = colour; }

    void VisitRefs(const engine::RefVisitor& v) override;

  private:
    std::string username_;
    int winPlace_ = 0;
    double amount_ = 0;
    int avatar_ = 0;
    TokenColor tokenColor_ = TokenColor::RED;
};
