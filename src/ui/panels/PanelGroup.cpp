#include "ui/panels/PanelGroup.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "ui/panels/Panel.h"

void PanelGroup::RegisterPanel(Panel* panel) {
    if (!panel) return;
    panel->group = this;
    if (std::find(panels.begin(), panels.end(), panel) == panels.end()) panels.push_back(panel);
    if (defaultPanel && panel != defaultPanel) panel->CloseSilently();
}

void PanelGroup::UnregisterPanel(Panel* panel) {
    std::erase(panels, panel);
    std::erase(panelsHistory, panel);
    if (panel && panel->group == this) panel->group = nullptr;
}

void PanelGroup::ActivatePanel(Panel* panel) {
    if (panel) panel->Activate();
}

void PanelGroup::OnPanelActivate(Panel* panel) {
    std::erase(panelsHistory, panel);
    panelsHistory.push_back(panel);
    // The others close without reopening anything, and keep their places in the history.
    const bool was = switching_;
    switching_ = true;
    const std::vector<Panel*> all = panels;
    for (Panel* p : all)
        if (p && p != panel && p->isActive()) p->Deactivate(true);
    switching_ = was;
}

void PanelGroup::OnPanelDeactivate(Panel* panel) {
    if (switching_) return;
    std::erase(panelsHistory, panel);
    if (!panelsHistory.empty()) {
        panelsHistory.back()->Activate();
    } else if (defaultPanel && defaultPanel != panel) {
        defaultPanel->Activate();
    }
}

void PanelGroup::Awake() {
    if (defaultPanel) RegisterPanel(defaultPanel);
    StartCoroutine(CloseOthersNextFrame(this));
}

void PanelGroup::OnEnable() {
    if (!defaultPanel) return;
    defaultPanel->Activate();
    // A default that was open already did not tell the group: it still becomes the latest tab.
    if (defaultPanel->isActive() && (panelsHistory.empty() || panelsHistory.back() != defaultPanel))
        OnPanelActivate(defaultPanel);
}

engine::Routine PanelGroup::CloseOthersNextFrame(PanelGroup* self) {
    co_await engine::NextFrame();
    // A sweep, not a user's closing: nothing reopens, and the closed panels leave the history.
    self->switching_ = true;
    const std::vector<Panel*> all = self->panels;
    for (Panel* p : all) {
        if (!p || p == self->defaultPanel) continue;
        p->Deactivate(false);
        std::erase(self->panelsHistory, p);
    }
    self->switching_ = false;
}
