#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/ui/Event.h"

namespace engine {
class Button;
}

// A preset amount of the deposit panel (a button, or a toggle that calls OnToggle): choosing it raises
// `onselected` with its value in rupees.
class DepositItemList : public engine::Component {
    LUDO_COMPONENT(DepositItemList)
  public:
    int value = 0;
    engine::Button* button = nullptr;

    static inline engine::Event<int> onselected;

    void OnToggle(bool on);
    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    int clickListener_ = 0;
};
