#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/ui/Event.h"
#include "util/SessionRecords.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

// One entry of the table list: a boot (entry fee), its prize and the players waiting at such
// tables. Pressing its button raises `bootSelection` with the entry.
class LudoBootSelection : public engine::Component {
    LUDO_COMPONENT(LudoBootSelection)
  public:
    double boot = 0;
    double win = 0;
    double commission = 0;
    TotalPlayer totalPlayer = TotalPlayer::TWO;
    int totalWinnerPlayer = 1;
    // The mode: all false is classic.
    bool isTour = false;
    bool isQuickMode = false;
    bool isTurboMode = false;
    bool isNinjaMode = false;

    engine::Text* bootText = nullptr;
    engine::Text* winText = nullptr;
    engine::Text* userCountText = nullptr;
    // Shown while players are present at matching tables.
    engine::GameObject* emptyObject = nullptr;
    engine::Button* button = nullptr;

    static inline engine::Event<LudoBootSelection*> bootSelection;

    int userCount() const { return userCount_; }
    // Also sets isEmpty to (count > 0) and shows "Players: " and the count.
    void SetUserCount(int count);
    // True while players are present (despite the name); shows emptyObject while true.
    bool isEmpty() const { return isEmpty_; }
    void SetIsEmpty(bool value);

    void VisitRefs(const engine::RefVisitor& v) override {
        v(bootText);
        v(winText);
        v(userCountText);
        v(emptyObject);
        v(button);
    }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    int userCount_ = 0;
    bool isEmpty_ = false;
    int clickListener_ = 0;
};
