#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/gameserver/Entities.h"

namespace engine {
class GameObject;
}
namespace gs {
class Params;
}
class DailyLoginItem;

// The lobby's daily-bonus panel: redraws the calendar of bonus days from the user details each time they
// arrive, and collects the day's bonus ("cb") when a day is clicked, then asks for the details again.
class DailyLoginBonusManager : public engine::Component {
    LUDO_COMPONENT(DailyLoginBonusManager)
  public:
    engine::GameObject* parent = nullptr;  // holder of the day items; its child 0 is not an item
    engine::GameObject* dayItemTemplate = nullptr;

    // Rebuilds the day items from UserStats::loginData and UserStats::userDetail.
    void Redraw();
    // Sends "cb" with an empty parameter object.
    void Collect();

    void OnExtensionResponseRecieved(const std::string& cmd, const gs::Params& params, const gs::RoomPtr& room);

    void VisitRefs(const engine::RefVisitor& v) override {
        v(parent);
        v(dayItemTemplate);
    }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    int responseListener_ = 0;
    int dataListener_ = 0;
    int collectListener_ = 0;
};
