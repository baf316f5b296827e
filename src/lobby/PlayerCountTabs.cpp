#include "lobby/PlayerCountTabs.h"

#include "lobby/PlayerSelectionItemList.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Graphic.h"

// Listens from wake-up to destruction, so that a choice made while the tabs are hidden (the
// list opens from a mode card) is shown when they appear.
void PlayerCountTabs::Awake() {
    listener_ = PlayerSelectionItemList::onSelect.AddListener([this](PlayerSelectionItemList* chosen) {
        if (chosen) Show(*chosen);
    });
}

void PlayerCountTabs::OnDestroy() { PlayerSelectionItemList::onSelect.RemoveListener(listener_); }

void PlayerCountTabs::Show(const PlayerSelectionItemList& chosen) {
    for (PlayerSelectionItemList* tab : tabs) {
        if (!tab || !tab->button || !tab->button->targetGraphic) continue;
        tab->button->targetGraphic->color = tab->totalPlayer == chosen.totalPlayer ? litColor : dimColor;
    }
}
