#pragma once

#include <vector>

#include "platform/engine/Component.h"

namespace engine {
class Text;
}

// A label that shows a number in its short form ("1.5K") within `maxDigits` characters; with
// `interactive`, a tap shows the number written out in full in a toast at the label.
class UINumberText : public engine::Component {
    LUDO_COMPONENT(UINumberText)
  public:
    engine::Text* text = nullptr;     // the label on the same object when not set
    engine::Text* textPro = nullptr;  // a second label that gets the same text
    double m_number = 0;
    int maxDigits = 5;
    bool interactive = false;

    double number() const { return m_number; }
    void SetNumber(double n);
    // The text the labels show for `n`.
    std::string TextFor(double n) const;
    static void SetText(const std::vector<UINumberText*>& labels, double number);
    void VisitRefs(const engine::RefVisitor& v) override {
        v(text);
        v(textPro);
    }

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    int clickListener_ = 0;
};
