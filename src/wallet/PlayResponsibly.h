#pragma once

// The "Play responsibly" page: the player's deposit limits per day, week and month (what is left, and a
// raise that waits its 24 hours), self-exclusion for 24 hours, 7 days, 30 days or for good (asked twice,
// since it cannot be undone), the reality check's interval, and the 18+ confirmation. Everything is the
// server's: the page asks with "rgi" when it opens and shows each answer of "rgl", "rgx", "rgr", "rga".

#include <array>
#include <string>

#include "game/session/Subscription.h"
#include "platform/engine/Component.h"
#include "platform/gameserver/Entities.h"
#include "platform/gameserver/Params.h"

namespace engine {
class Button;
class InputField;
class Text;
}  // namespace engine

class PlayResponsibly : public engine::Component {
    LUDO_COMPONENT(PlayResponsibly)
  public:
    std::array<engine::Text*, 3> limitTexts{};  // day, week, month
    std::array<engine::InputField*, 3> limitInputs{};
    std::array<engine::Button*, 3> limitButtons{};
    engine::Text* exclusionText = nullptr;
    std::array<engine::Button*, 4> excludeButtons{};  // 24 hours, 7 days, 30 days, for good
    engine::Text* realityText = nullptr;
    std::array<engine::Button*, 4> realityButtons{};  // off, 30, 60, 120 minutes
    engine::Text* adultText = nullptr;
    engine::Button* adultButton = nullptr;

    // The reality check's interval the server last gave, in minutes (0: off).
    static inline int realityMinutes = 60;

    // Applies an answer of one of the page's commands (also for tests).
    void OnResponse(const std::string& cmd, const gs::Params& params);

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Show(const gs::Params& params);
    void SetLimit(int period);
    void Exclude(int choice);

    Subscription<const std::string&, const gs::Params&, const gs::RoomPtr&> responses_;
    std::array<int, 12> listeners_{};
};
