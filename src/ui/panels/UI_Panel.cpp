/*
 * Shows the pages of a menu by switching its child objects active or inactive. Enabling the
 * component returns to the first page, and so does the back call before it hides the menu.
 */
#include "ui/panels/UI_Panel.h"

#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

void UI_Panel::OnEnable() { ShowFirstPage(); }

void UI_Panel::ShowFirstPage() {
    engine::GameObject* menu = gameObject();
    for (std::size_t i = 0; i < menu->childCount(); ++i) menu->GetChild(i)->SetActive(i <= 1);
}

void UI_Panel::ActivateMenuItem(int n) {
    engine::GameObject* menu = gameObject();
    if (n < 0 || static_cast<std::size_t>(n) >= menu->childCount()) {
        engine::Log::Error("Transform Child Out Of Bounds");
        return;
    }
    // With four children and `n` = 2, child 2 is shown and 1 and 3 are hidden. The loop starts at
    // 1 to leave the header alone, so `n` = 0 shows the header and hides all the pages.
    menu->GetChild(static_cast<std::size_t>(n))->SetActive(true);
    for (std::size_t i = 1; i < menu->childCount(); ++i)
        if (i != static_cast<std::size_t>(n)) menu->GetChild(i)->SetActive(false);
}

void UI_Panel::WhenBackButtonCall(bool flag) {
    if (!flag) return;
    engine::GameObject* menu = gameObject();
    for (std::size_t i = 0; i < menu->childCount(); ++i) {
        const std::string index = std::to_string(i);
        if (i == 0) {
            engine::Log::Debug(" Child Name Condition 1 :  " + index);
        } else if (i == 1) {
            engine::Log::Debug(" Child Name Condition 2 : " + index);
        } else {
            engine::Log::Debug(" Child Name Condition 3 : " + index);
        }
        menu->GetChild(i)->SetActive(i <= 1);
    }
    engine::Log::Debug("Disabling Main Object");
    menu->SetActive(false);
}
