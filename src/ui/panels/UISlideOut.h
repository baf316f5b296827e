#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/ui/Event.h"
#include "ui/panels/UIPopUp.h"
#include "util/Interpolate.h"

namespace engine {
class GameObject;
}
namespace Delayed {
class ActionBase;
}

// A sheet that slides: `elements` moves (local position, default interpolation curve, real
// time) from where it is to `openPos` or `closePos`, each taken from its reference object's
// local position when one is set, and is hidden once closed.
class UISlideOut : public engine::Component {
    LUDO_COMPONENT(UISlideOut)
  public:
    engine::Vec3 openPos{0, 0, 0};
    engine::GameObject* openPosRef = nullptr;
    engine::Vec3 closePos{0, 0, 0};
    engine::GameObject* closePosRef = nullptr;
    float animationTime = 0.3f;
    engine::GameObject* elements = nullptr;
    PopUpWhenEnabled whenEnabled = PopUpWhenEnabled::None;
    bool open = false;
    engine::Event<> OnOpen;
    engine::Event<> OnClose;

    void Open(bool animate);
    void Close(bool animate);
    void Toggle(bool animate);

    void VisitRefs(const engine::RefVisitor& v) override {
        v(openPosRef);
        v(closePosRef);
        v(elements);
    }

  protected:
    void OnEnable() override;

  private:
    void CancelRunning();
    void RefreshPositions();
    Interpolate::Interpolation anim_;
    std::shared_ptr<Delayed::ActionBase> hide_;
};
