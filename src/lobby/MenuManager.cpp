/*
 * Switches pages by deriving each child's active state from its index, so a single pass shows one
 * page and hides the others.
 */
#include "lobby/MenuManager.h"

#include "platform/engine/GameObject.h"

void MenuManager::WhenScriptEnable() {
    for (std::size_t i = 0; i < Child.size(); ++i) {
        if (Child[i]) Child[i]->SetActive(i <= 1);
    }
    currentPage_ = 1;
}

void MenuManager::ActivateMenuManager(int getNumber) {
    for (std::size_t i = 1; i < Child.size(); ++i) {
        if (Child[i]) Child[i]->SetActive(static_cast<int>(i) == getNumber);
    }
    if (getNumber == 0 && !Child.empty() && Child[0]) Child[0]->SetActive(true);
    // Stored without a range check: 9 with four children is still what currentPage() returns.
    currentPage_ = getNumber;
}
