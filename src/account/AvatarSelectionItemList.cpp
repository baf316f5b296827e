/*
 * Marks the catalogue entry that matches the user's avatar and raises the shared OnUpdate event
 * when its button is clicked. The mark follows the user record, not the click.
 */
#include "account/AvatarSelectionItemList.h"

#include "lobby/LobbyManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "util/SessionRecords.h"

void AvatarSelectionItemList::ShowSelection() {
    if (selectIcon) selectIcon->SetActive(UserStats::userDetail && UserStats::userDetail->avatar == id);
}

void AvatarSelectionItemList::VisitRefs(const engine::RefVisitor& v) {
    v(selectIcon);
    v(button);
}

void AvatarSelectionItemList::OnEnable() {
    ShowSelection();
    dataUpdated_.Set(LobbyManager::playerDataUpdated, [this] { ShowSelection(); });
    if (button) clickListener_ = button->onClick.AddListener([this] { OnUpdate.Invoke(id); });
}

void AvatarSelectionItemList::OnDisable() {
    dataUpdated_.Reset();
    // Zero means that no listener was added; resetting it afterwards prevents a second removal.
    if (button && clickListener_) button->onClick.RemoveListener(clickListener_);
    clickListener_ = 0;
}
