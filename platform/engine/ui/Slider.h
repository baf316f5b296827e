#pragma once

#include "platform/engine/ui/Event.h"
#include "platform/engine/ui/Selectable.h"

namespace engine {

class Image;

// A value between minValue and maxValue; `fill` shows it as a horizontal fill amount.
// A tap sets the value from where the tap fell along the slider.
class Slider : public Selectable {
    LUDO_COMPONENT(Slider)
  public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Event<float> onValueChanged;
    Image* fill = nullptr;

    float value() const { return value_; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void Press(Vec2 point) override;
    void VisitRefs(const RefVisitor& v) override {
        Selectable::VisitRefs(v);
        v(fill);
    }

  protected:
    void OnEnable() override { ShowValue(); }

  private:
    float Clamp(float v) const;
    void ShowValue();
    float value_ = 0;
};

}  // namespace engine
