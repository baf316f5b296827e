#pragma once

#include <string>
#include <vector>

#include "platform/engine/ui/Event.h"
#include "platform/engine/ui/Selectable.h"

namespace engine {

class Text;

// A choice among options. A tap opens the list of options over the screen; a tap on an option
// selects it.
class Dropdown : public Selectable {
    LUDO_COMPONENT(Dropdown)
  public:
    std::vector<std::string> options;
    Event<int> onValueChanged;
    Text* captionText = nullptr;

    int value() const { return value_; }
    // Selects an option (clamped to the list) and raises onValueChanged when it changes.
    void SetValue(int index);
    void SetValueWithoutNotify(int index);
    void RefreshShownValue();
    void Press(Vec2) override;
    bool expanded() const { return list_ != nullptr; }
    void Hide();
    void VisitRefs(const RefVisitor& v) override {
        Selectable::VisitRefs(v);
        v(captionText);
    }

  protected:
    void OnEnable() override { RefreshShownValue(); }
    void OnDisable() override { Hide(); }

  private:
    int value_ = 0;
    GameObject* list_ = nullptr;
};

}  // namespace engine
