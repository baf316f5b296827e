#pragma once

#include "platform/engine/Component.h"

// A menu whose children are its pages: child 0 is the header and always stays, child 1 is the
// first page.
class UI_Panel : public engine::Component {
    LUDO_COMPONENT(UI_Panel)
  public:
    // Shows page `n` and hides every other page (children from 1 on). Logs
    // "Transform Child Out Of Bounds" when there is no child `n`.
    void ActivateMenuItem(int n);
    // With `flag`: back to the header and the first page, then the menu itself hides.
    void WhenBackButtonCall(bool flag);

  protected:
    void OnEnable() override;

  private:
    void ShowFirstPage();
};
