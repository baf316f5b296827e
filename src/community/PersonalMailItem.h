#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/ui/Event.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

// One row of the notice lists; its button raises `OnSelect` with the row while the row is enabled.
class PersonalMailItem : public engine::Component {
    LUDO_COMPONENT(PersonalMailItem)
  public:
    engine::Text* dateText = nullptr;
    engine::Text* messageText = nullptr;
    engine::Button* button = nullptr;

    static inline engine::Event<PersonalMailItem*> OnSelect;

    const std::string& date() const { return date_; }
    void SetDate(const std::string& value);
    const std::string& message() const { return message_; }
    void SetMessage(const std::string& value);

    void VisitRefs(const engine::RefVisitor& v) override {
        v(dateText);
        v(messageText);
        v(button);
    }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    std::string date_;
    std::string message_;
    int clickListener_ = 0;
};
