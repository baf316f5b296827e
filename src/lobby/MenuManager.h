#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ui/Event.h"
#include "services/BackButton.h"

namespace engine {
class GameObject;
}

// Switches the lobby's pages. `Child` holds the views: child 0 is always shown (the menu bar),
// the others are pages of which one is shown at a time.
//
//     menu->ActivateMenuManager(2);   // shows page 2, hides pages 1, 3, ...
class MenuManager : public engine::Component {
    LUDO_COMPONENT(MenuManager)
  public:
    std::vector<engine::GameObject*> Child;
    // Raised with the page shown, whenever it changes (the menu bar lights its button).
    engine::Event<int> onPageChanged;

    // Shows children 0 and 1 and hides all others; runs when the component is enabled.
    void WhenScriptEnable();
    // Shows child `getNumber` and hides every other child from index 1 on; child 0 is never
    // hidden here. An index outside the array only hides the pages.
    void ActivateMenuManager(int getNumber);
    // The page shown last (1 after enabling).
    int currentPage() const { return currentPage_; }

    void VisitRefs(const engine::RefVisitor& v) override {
        for (auto*& child : Child) v(child);
    }

  protected:
    void OnEnable() override { WhenScriptEnable(); }
    void OnDisable() override;

  private:
    int currentPage_ = 1;
    BackButtonHandler::FunctionId backEntry_;
};
