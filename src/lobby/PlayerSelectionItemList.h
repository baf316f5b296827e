#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/ui/Event.h"
#include "util/SessionRecords.h"

namespace engine {
class Button;
}

// A player-count button of the table selection: pressing its button raises `onSelect` with the
// item. `totalWinnerPlayer` is how many players of such a table win, as the list header shows it.
class PlayerSelectionItemList : public engine::Component {
    LUDO_COMPONENT(PlayerSelectionItemList)
  public:
    engine::Button* button = nullptr;
    TotalPlayer totalPlayer = TotalPlayer::TWO;
    int totalWinnerPlayer = 1;

    static inline engine::Event<PlayerSelectionItemList*> onSelect;

    void VisitRefs(const engine::RefVisitor& v) override { v(button); }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    int clickListener_ = 0;
};
