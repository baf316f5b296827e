#pragma once

#include <vector>

#include "platform/engine/Component.h"

class Panel;

// Makes its panels behave as tabs with a history: opening one closes the others, and closing
// the open one reopens the one opened before it, or the default panel when none is left.
//
//     group->defaultPanel = homeTab;
//     homeTab->group = group;  historyTab->group = group;   // they register themselves
//     group->ActivatePanel(historyTab);
class PanelGroup : public engine::Component {
    LUDO_COMPONENT(PanelGroup)
  public:
    std::vector<Panel*> panels;
    // Opened panels, most recent last.
    std::vector<Panel*> panelsHistory;
    Panel* defaultPanel = nullptr;

    // Adds the panel (once); a panel other than the default is closed at once when the group has
    // a default.
    void RegisterPanel(Panel* panel);
    void UnregisterPanel(Panel* panel);
    void ActivatePanel(Panel* panel);
    // Told by a panel that opened: it moves to the end of the history and the others close.
    void OnPanelActivate(Panel* panel);
    // Told by a panel that closed: it leaves the history and the most recent one left (or the
    // default panel) opens.
    void OnPanelDeactivate(Panel* panel);

    void VisitRefs(const engine::RefVisitor& v) override {
        for (auto*& p : panels) v(p);
        for (auto*& p : panelsHistory) v(p);
        v(defaultPanel);
    }

  protected:
    void Awake() override;
    void OnEnable() override;

  private:
    static engine::Routine CloseOthersNextFrame(PanelGroup* self);
    bool switching_ = false;
};
