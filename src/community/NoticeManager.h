#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/gameserver/Entities.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine
namespace gs {
class Params;
}
class Panel;
class PersonalMailItem;

// The lobby's notices: asks for the player's personal messages and the operator's messages ("gam") each
// time the screen is shown, lists both with their total, and opens a message's full text when its row is
// tapped.
class NoticeManager : public engine::Component {
    LUDO_COMPONENT(NoticeManager)
  public:
    // The messages of the last answer; every element is the JSON text of a LoadPersonalData.
    struct LoadMessage {
        static inline std::vector<std::string> personalMail;
        static inline std::vector<std::string> adminMail;
    };

    // Each list's child 0 is not a row.
    engine::GameObject* personalMessageParent = nullptr;
    engine::GameObject* personalMessageTemplate = nullptr;
    engine::GameObject* adminMessageParent = nullptr;
    engine::GameObject* adminMessageTemplate = nullptr;
    engine::Text* countText = nullptr;
    engine::GameObject* noItem = nullptr;  // shown when both lists are empty
    Panel* detailPanel = nullptr;
    engine::Text* dateText = nullptr;
    engine::Text* contentText = nullptr;
    // The row at the end of the personal list that asks for the next, older page; shown while the
    // server says there is one.
    engine::GameObject* olderButton = nullptr;

    // Asks for the page of personal notices after the last one listed.
    void RequestOlder();

    void OnExtensionResponseRecieved(const std::string& cmd, const gs::Params& params, const gs::RoomPtr& room);
    void HandleMessages(const gs::Params& params);
    // Opens the detail panel with the row's date and text.
    void OnSelect(PersonalMailItem* row);

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    int responseListener_ = 0;
    int selectListener_ = 0;
    std::int64_t nextBefore_ = 0;  // where the next page starts (0: there is none)
};
