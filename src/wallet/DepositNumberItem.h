#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/ui/Event.h"

namespace engine {
class Button;
}

// A key of the deposit panel's keypad: pressing it raises `OnNumberSelect` with the key itself, whose
// `value` is appended to the typed amount (after clearing it when `resetBeforeStarting` is set).
class DepositNumberItem : public engine::Component {
    LUDO_COMPONENT(DepositNumberItem)
  public:
    int value = 0;
    bool resetBeforeStarting = false;
    engine::Button* button = nullptr;

    static inline engine::Event<DepositNumberItem*> OnNumberSelect;

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    int clickListener_ = 0;
};
