#pragma once

#include <string>

#include "platform/engine/Input.h"
#include "platform/engine/ui/Event.h"
#include "platform/engine/ui/Selectable.h"

namespace engine {

class Text;

// A single-line text input. A tap gives it the keyboard focus; typing raises onValueChanged;
// Return or losing the focus raises onEndEdit.
class InputField : public Selectable, public KeyboardHandler {
    LUDO_COMPONENT(InputField)
  public:
    enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, EmailAddress, Password, Pin };
    ContentType contentType = ContentType::Standard;
    int characterLimit = 0;  // 0: no limit
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;
    Text* textComponent = nullptr;
    Text* placeholder = nullptr;

    const std::string& text() const { return text_; }
    // Replaces the text (filtered by the content type and limit), raising onValueChanged.
    void SetText(const std::string& value);
    void SetTextWithoutNotify(const std::string& value);
    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();

    void Press(Vec2) override { ActivateInputField(); }
    void OnTextInput(const std::string& utf8) override;
    void OnKey(KeyCode key) override;
    void OnFocusLost() override;
    void VisitRefs(const RefVisitor& v) override {
        Selectable::VisitRefs(v);
        v(textComponent);
        v(placeholder);
    }

  protected:
    void OnEnable() override { ShowText(); }
    void OnDisable() override { DeactivateInputField(); }
    void OnDestroy() override;

  private:
    std::string Filter(const std::string& value) const;
    void ShowText();
    std::string text_;
    bool focused_ = false;
};

}  // namespace engine
