#pragma once

#include <string>
#include <vector>

#include "game/session/Subscription.h"
#include "platform/engine/Component.h"
#include "platform/gameserver/Entities.h"

namespace engine {
class InputField;
class Text;
}  // namespace engine

// A free-text chat box: what is typed goes out as a public message (to chatRoom, else the current
// room), and the room's messages are listed, the newest last, up to showHistoryUpto of them.
class ChatBox : public engine::Component {
    LUDO_COMPONENT(ChatBox)
  public:
    struct Entry {
        std::string sender;
        std::string msg;
    };

    engine::InputField* msgInputField = nullptr;
    engine::Text* recentMessagesText = nullptr;
    bool shy = false;  // hide after sending
    gs::RoomPtr chatRoom;
    std::vector<Entry> recentMessages;
    int showHistoryUpto = 50;

    void Toggle();
    void Show();
    void Hide();
    // Sends the input field's text (the argument is not used); an empty field hides the box.
    void SendNewMsg(const std::string& text);
    void OnNewPublicMsg(const std::string& sender, const std::string& msg, const gs::RoomPtr& room);

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    int endEditListener_ = 0;
};
