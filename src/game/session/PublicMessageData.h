#pragma once

#include <string>
#include <vector>

#include "game/session/Subscription.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/gameserver/Entities.h"

namespace engine {
class GameObject;
}
class Panel;
class Player;

// Shows the table chat the room delivers: a phrase as a bubble over the sender's seat, an emoji as
// a copy of its template over the sender's avatar. Every message closes the picker and the
// profile card. The sender's own client shows its message only when the room delivers it back.
// A bubble hides `bubbleSeconds` after the last message of its seat, an emoji `emojiSeconds` after
// it came; a new emoji replaces the one still shown.
class PublicMessageData : public engine::Component {
    LUDO_COMPONENT(PublicMessageData)
  public:
    Panel* chatPanel = nullptr;
    Panel* profilePanel = nullptr;
    std::vector<engine::GameObject*> emoji;  // templates, by emoji number
    float bubbleSeconds = 4;
    float emojiSeconds = 3;

    void OnPublicMsg(const std::string& sender, const std::string& msg, const gs::RoomPtr& room);

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    struct Shown {
        Player* player = nullptr;
        engine::RoutineHandle bubble;
        engine::RoutineHandle emoji;
    };
    Shown& ShownFor(Player* player);
    void ShowEmoji(Player* player, int number);
    void ShowPhrase(Player* player, const std::string& message);
    engine::Routine HideLater(engine::GameObject* object, float seconds, bool destroyChildren);

    Subscription<const std::string&, const std::string&, const gs::RoomPtr&> messages_;
    Subscription<int, const std::string&> refusals_;
    std::vector<Shown> shown_;
};
