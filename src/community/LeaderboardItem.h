#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

// One ranked player: a row of a ranking list or a place of the podium. Each property's setter shows it.
class LeaderboardItem : public engine::Component {
    LUDO_COMPONENT(LeaderboardItem)
  public:
    engine::Text* usernameText = nullptr;
    engine::Text* nicknameText = nullptr;
    engine::Text* amountText = nullptr;
    engine::Text* rankText = nullptr;
    engine::Image* avatarImage = nullptr;

    const std::string& username() const { return username_; }
    void SetUsername(const std::string& value);
    const std::string& nickname() const { return nickname_; }
    void SetNickname(const std::string& value);
    // Shown with two decimals.
    double amount() const { return amount_; }
    void SetAmount(double value);
    // The avatar's sprite ("avatar_N"); an index outside the set shows the first avatar.
    int avatar() const { return avatar_; }
    void SetAvatar(int value);
    // Shown as a whole number.
    int rank() const { return rank_; }
    void SetRank(int value);

    // The sprite of avatar `index`.
    static std::string AvatarSprite(int index);
    static constexpr int kAvatarCount = 12;

    void VisitRefs(const engine::RefVisitor& v) override {
        v(usernameText);
        v(nicknameText);
        v(amountText);
        v(rankText);
        v(avatarImage);
    }

  private:
    std::string username_;
    std::string nickname_;
    double amount_ = 0;
    int avatar_ = 0;
    int rank_ = 0;
};
