#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/ui/Event.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

// One day of the daily-bonus calendar. Its button raises `OnCollect` while the item is enabled; whether
// the day's bonus is due is the server's decision.
class DailyLoginItem : public engine::Component {
    LUDO_COMPONENT(DailyLoginItem)
  public:
    engine::Button* button = nullptr;
    engine::Text* dayText = nullptr;
    engine::Text* bonusText = nullptr;
    engine::GameObject* collectObject = nullptr;    // the collect control
    engine::GameObject* collectedObject = nullptr;  // the collected mark
    engine::Text* timerText = nullptr;              // the notice that the next bonus is not yet due

    // Raised with the item when its button is clicked.
    static inline engine::Event<DailyLoginItem*> OnCollect;

    int day() const { return day_; }
    void SetDay(int value);
    // The bonus in coins, shown as "10 Coins".
    int bonus() const { return bonus_; }
    void SetBonus(int value);
    bool canCollec() const { return canCollec_; }
    void SetCanCollec(bool value);
    bool isCollected() const { return isCollected_; }
    void SetIsCollected(bool value);
    // Shows the not-yet-due notice with the time left ("in 5h 12m"); `remainingTime` is in seconds.
    void ShowTimer(long long remainingTime);
    long long remainingTime() const { return remainingTime_; }

    void VisitRefs(const engine::RefVisitor& v) override {
        v(button);
        v(dayText);
        v(bonusText);
        v(collectObject);
        v(collectedObject);
        v(timerText);
    }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    int day_ = 0;
    int bonus_ = 0;
    bool canCollec_ = false;
    bool isCollected_ = false;
    long long remainingTime_ = 0;
    int clickListener_ = 0;
};
