#pragma once

#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/ui/Event.h"
#include "ui/switches/UISwitch.h"

namespace engine {
class GameObject;
class Graphic;
class Slider;
class Toggle;
}  // namespace engine
class uAnimatorPlayer;
class uImage;

// Shows one object when on and another when off.
class UISwExtObject : public UISwitchExtension {
    LUDO_COMPONENT(UISwExtObject)
  public:
    engine::GameObject* OnObject = nullptr;
    engine::GameObject* OffObject = nullptr;
    void OnSwitchValChanged(bool isOn) override;
    void VisitRefs(const engine::RefVisitor& v) override {
        v(OnObject);
        v(OffObject);
    }
};

// The same for two arrays of objects.
class UISwExtObjectArray : public UISwitchExtension {
    LUDO_COMPONENT(UISwExtObjectArray)
  public:
    std::vector<engine::GameObject*> OnObjects;
    std::vector<engine::GameObject*> OffObjects;
    void OnSwitchValChanged(bool isOn) override;
    void VisitRefs(const engine::RefVisitor& v) override;
};

// Colours the elements with the colour of the state.
class UISwExtColor : public UISwitchExtension {
    LUDO_COMPONENT(UISwExtColor)
  public:
    std::vector<engine::Graphic*> coloredElements;
    engine::Color onColor = engine::Color::White();
    engine::Color offColor = engine::Color::White();
    void OnSwitchValChanged(bool isOn) override;
    void VisitRefs(const engine::RefVisitor& v) override;
};

// Gives a bindable picture the sprite of the state.
class UISwExtSprite : public UISwitchExtension {
    LUDO_COMPONENT(UISwExtSprite)
  public:
    uImage* image = nullptr;  // a holder that lives in another component
    std::string onSprite;
    std::string offSprite;
    void OnSwitchValChanged(bool isOn) override;
};

// A standard toggle (the one on the same object when not set) follows the state.
class UISwExtToggle : public UISwitchExtension {
    LUDO_COMPONENT(UISwExtToggle)
  public:
    engine::Toggle* toggle = nullptr;
    void Init(UISwitch* sw) override;
    void OnSwitchValChanged(bool isOn) override;
    void VisitRefs(const engine::RefVisitor& v) override { v(toggle); }
};

// Restarts the animation of the new state after stopping both.
class UISwExtAnimator : public UISwitchExtension {
    LUDO_COMPONENT(UISwExtAnimator)
  public:
    uAnimatorPlayer* onAnimator = nullptr;
    uAnimatorPlayer* offAnimator = nullptr;
    void OnSwitchValChanged(bool isOn) override;
    void VisitRefs(const engine::RefVisitor& v) override {
        v(onAnimator);
        v(offAnimator);
    }
};

// Moves a slider (the one on the same object when not set) to 1 when on and 0 when off: slid
// over 0.1 seconds once the object has been shown for more than a second, set at once before.
class UISwExtSlider : public UISwitchExtension {
    LUDO_COMPONENT(UISwExtSlider)
  public:
    static constexpr float kSlideSeconds = 0.1f;
    engine::Slider* slider = nullptr;
    void Init(UISwitch* sw) override;
    void OnSwitchValChanged(bool isOn) override;
    bool sliding() const { return static_cast<bool>(slide_); }
    void VisitRefs(const engine::RefVisitor& v) override { v(slider); }

  protected:
    void OnEnable() override;

  private:
    static engine::Routine Slide(UISwExtSlider* self, float from, float to);
    engine::RoutineHandle slide_;
    double enabledAt_ = -1;  // game time of the last enable
};

// Moves `childRect` under the parent of the state; with `refit` it fills that parent.
class UISwExtParent : public UISwitchExtension {
    LUDO_COMPONENT(UISwExtParent)
  public:
    engine::GameObject* childRect = nullptr;
    engine::GameObject* onParentRect = nullptr;
    engine::GameObject* offParentRectt = nullptr;
    bool refit = false;
    void OnSwitchValChanged(bool isOn) override;
    void VisitRefs(const engine::RefVisitor& v) override {
        v(childRect);
        v(onParentRect);
        v(offParentRectt);
    }
};

// On: the target is drawn last among its siblings; off: second to last (first when it cannot be).
class UISwExtHirarchy : public UISwitchExtension {
    LUDO_COMPONENT(UISwExtHirarchy)
  public:
    UISwitch* uISwitch = nullptr;
    engine::GameObject* targetTrans = nullptr;
    void Init(UISwitch* sw) override;
    void OnSwitchValChanged(bool isOn) override;
    void VisitRefs(const engine::RefVisitor& v) override {
        v(uISwitch);
        v(targetTrans);
    }
};

// Raises the event of the state.
class UISwExtEvents : public UISwitchExtension {
    LUDO_COMPONENT(UISwExtEvents)
  public:
    engine::Event<> onEvent;
    engine::Event<> offEvent;
    void OnSwitchValChanged(bool isOn) override;
};

// Keeps the state in the device key-value store under `key` (1 on, 0 off).
class UISwitchPrefSaved : public UISwitchExtension {
    LUDO_COMPONENT(UISwitchPrefSaved)
  public:
    std::string key;
    void Init(UISwitch* sw) override;
    void OnSwitchValChanged(bool isOn) override;
};
