#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "ui/tween/OwnedRoutine.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

// One player card of the waiting screen. The cards fill in arrival order and are never emptied;
// when players arrive each card with a player sends its coins flying to the middle.
class PlayerWaitItemList : public engine::Component {
    LUDO_COMPONENT(PlayerWaitItemList)
  public:
    engine::Text* usernameText = nullptr;
    engine::GameObject* stopObject = nullptr;
    engine::Image* playerImage = nullptr;
    std::vector<engine::GameObject*> coins;  // the coin images, each flying from the card

    const std::string& username() const { return username_; }
    void SetUsername(std::string name);
    int avatar() const { return avatar_; }
    // Puts the avatar picture of that number on playerImage.
    void SetAvatar(int value);
    const std::string& url() const { return url_; }
    void SetUrl(std::string value) { url_ = std::move(value); }
    bool setStop() const { return setStop_; }
    // Setting it, to either value, shows stopObject.
    void SetSetStop(bool value);
    bool fill() const { return fill_; }
    void SetFill(bool value) { fill_ = value; }

    // The arrival animation (routine "Anim"): each coin in turn shows, flies from the card to the
    // screen's middle in 0.5 s, plays "match", and 0.2 s later the next one follows.
    void ShowAnim();

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnDisable() override;

  private:
    engine::Routine Anim();

    std::string username_;
    int avatar_ = 0;
    std::string url_;
    bool setStop_ = false;
    bool fill_ = false;
    OwnedRoutine anim_;
};
