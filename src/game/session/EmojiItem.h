#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/ui/Event.h"

namespace engine {
class Button;
}

// One emoji of the table chat: while enabled, a click of its button raises the static selection
// event with the item, and the profile card sends the emoji to the room.
class EmojiItem : public engine::Component {
    LUDO_COMPONENT(EmojiItem)
  public:
    int index = 0;  // the emoji's number
    engine::Button* button = nullptr;

    static inline engine::Event<EmojiItem*> onSelected;

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    int clickListener_ = 0;
};
