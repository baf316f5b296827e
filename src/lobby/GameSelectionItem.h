#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/ui/Event.h"
#include "util/SessionRecords.h"

namespace engine {
class Button;
}

// A mode button of the table selection: pressing its button raises `onSelect` with the item.
class GameSelectionItem : public engine::Component {
    LUDO_COMPONENT(GameSelectionItem)
  public:
    engine::Button* button = nullptr;
    GameType gameType = GameType::CLASSIC;

    static inline engine::Event<GameSelectionItem*> onSelect;

    void VisitRefs(const engine::RefVisitor& v) override { v(button); }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    int clickListener_ = 0;
};
