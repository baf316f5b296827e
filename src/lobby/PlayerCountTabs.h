#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Render.h"

class PlayerSelectionItemList;

// Lights the player-count buttons of the table list that match the player count chosen last
// (from any player-count button, such as a mode card that also picks the count) and dims the
// others, by tinting each button's target graphic.
class PlayerCountTabs : public engine::Component {
    LUDO_COMPONENT(PlayerCountTabs)
  public:
    std::vector<PlayerSelectionItemList*> tabs;
    engine::Color litColor = engine::Color::White();
    engine::Color dimColor{0.55f, 0.6f, 0.72f, 1};

    void Show(const PlayerSelectionItemList& chosen);

    void VisitRefs(const engine::RefVisitor& v) override {
        for (auto*& tab : tabs) v(tab);
    }

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    int listener_ = 0;
};
