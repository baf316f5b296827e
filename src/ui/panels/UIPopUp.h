#pragma once

#include <memory>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/ui/Event.h"
#include "util/Interpolate.h"

namespace engine {
class GameObject;
}
namespace Delayed {
class ActionBase;
}

// What a simple pop-up or slide-out does when its object is enabled.
enum class PopUpWhenEnabled { None = 0, Open = 1, OpenWithAnimation = 2, Close = 3, CloseWithAnimation = 4 };

// A simple pop-up: `elements` scales between `closeScale` and `openScale` (the default
// interpolation curve, real time) and is hidden once closed.
//
//     popUp->Open(true);  popUp->Close(true);  popUp->Toggle(false);
class UIPopUp : public engine::Component {
    LUDO_COMPONENT(UIPopUp)
  public:
    // Kept for the scene; the steps use the default interpolation curve.
    engine::AnimationCurve animationCurve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
    float animationTime = 0.3f;
    engine::Vec3 closeScale{0, 0, 0};
    engine::Vec3 openScale{1, 1, 1};
    engine::GameObject* elements = nullptr;
    PopUpWhenEnabled whenEnabled = PopUpWhenEnabled::None;
    bool open = false;
    engine::Event<> OnOpen;
    engine::Event<> OnClose;

    void Open(bool animate);
    // Hides `elements` after `animationTime` (or at once without animation).
    void Close(bool animate);
    void Toggle(bool animate);

    void VisitRefs(const engine::RefVisitor& v) override { v(elements); }

  protected:
    void OnEnable() override;

  private:
    void CancelRunning();
    Interpolate::Interpolation anim_;
    std::shared_ptr<Delayed::ActionBase> hide_;
};
