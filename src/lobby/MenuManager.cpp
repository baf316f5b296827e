/*
 * Shows one page at a time by switching its children's active state, and keeps at most one back
 * entry, which leads back to page 1.
 */
#include "lobby/MenuManager.h"

#include "platform/engine/GameObject.h"
#include "services/CommonHost.h"

void MenuManager::WhenScriptEnable() {
    for (std::size_t i = 0; i < Child.size(); ++i) {
        if (Child[i]) Child[i]->SetActive(i <= 1);
    }
    currentPage_ = 1;
    BackButtonHandler::Remove(backEntry_);
    backEntry_ = {};
    onPageChanged.Invoke(1);
}

void MenuManager::ActivateMenuManager(int getNumber) {
    for (std::size_t i = 1; i < Child.size(); ++i) {
        if (Child[i]) Child[i]->SetActive(static_cast<int>(i) == getNumber);
    }
    // Page 0 matches nothing in the loop, so the pages are all hidden and child 0 is shown.
    if (getNumber == 0 && !Child.empty() && Child[0]) Child[0]->SetActive(true);
    currentPage_ = getNumber;
    // Away from the home page (page 1), back returns to it.
    BackButtonHandler::Remove(backEntry_);
    backEntry_ = {};
    // OnDisable, which removes the entry, does not run for a menu that is already disabled.
    if (getNumber != 1 && isActiveAndEnabled())
        backEntry_ = BackButtonHandler::Register([self = ComponentRef<MenuManager>(this)] {
            if (MenuManager* menu = self.get()) menu->ActivateMenuManager(1);
        });
    onPageChanged.Invoke(getNumber);
}

void MenuManager::OnDisable() {
    BackButtonHandler::Remove(backEntry_);
    backEntry_ = {};
}
