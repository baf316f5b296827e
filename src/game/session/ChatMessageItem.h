#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/ui/Event.h"

namespace engine {
class Button;
}

// One ready-made phrase of the table chat: while enabled, a click of its button raises the static
// selection event with the item, and the room sends the phrase as a public message.
class ChatMessageItem : public engine::Component {
    LUDO_COMPONENT(ChatMessageItem)
  public:
    std::string message;
    engine::Button* button = nullptr;

    static inline engine::Event<ChatMessageItem*> onSelected;

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    int clickListener_ = 0;
};
