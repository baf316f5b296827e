#pragma once

#include "game/local/PlayerLocalPreference.h"
#include "platform/engine/Component.h"
#include "util/SessionRecords.h"

namespace engine {
class Button;
class GameObject;
class Toggle;
}  // namespace engine

// The items of the set-up screen of a game on one device. Each shows its indicator while the
// announced choice is its own and reports taps to PlayerLocalPreference.

// A player count.
class TotalPlayerItemList : public engine::Component {
    LUDO_COMPONENT(TotalPlayerItemList)
  public:
    engine::Button* button = nullptr;
    TotalPlayer player_ = TotalPlayer::TWO;
    engine::GameObject* indicator = nullptr;

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    int setListener_ = 0;
    int clickListener_ = 0;
};

// A token colour as shown: its tap announces the colour and stores nothing.
class TokenSelection : public engine::Component {
    LUDO_COMPONENT(TokenSelection)
  public:
    TokenColor color_ = TokenColor::RED;
    engine::Button* tokenButton = nullptr;
    engine::GameObject* indicator = nullptr;

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    int setListener_ = 0;
    int clickListener_ = 0;
};

// A token colour as stored: OnTokenColorSelect puts it in the session record. With a toggle,
// switching the toggle on stores it, and the toggle is switched on when the item is enabled
// while its colour is the one the session record holds.
class ColorSelectionItem : public engine::Component {
    LUDO_COMPONENT(ColorSelectionItem)
  public:
    TokenColor tokenColor = TokenColor::RED;
    engine::Toggle* toggle = nullptr;

    void OnTokenColorSelect();

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    int toggleListener_ = 0;
};

// Friends on this device or the computer.
class OpponentSelectionItem : public engine::Component {
    LUDO_COMPONENT(OpponentSelectionItem)
  public:
    engine::Button* button = nullptr;
    LocalOpponents opponents = LocalOpponents::Friends;
    engine::GameObject* indicator = nullptr;

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    int setListener_ = 0;
    int clickListener_ = 0;
};
