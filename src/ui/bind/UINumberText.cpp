/*
 * Keeps a number and writes its short form to up to two labels. SetNumber is the common path for
 * the first display and later changes, while a button listener that lives from enable to disable
 * shows the full number.
 */
#include "ui/bind/UINumberText.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "services/Toast.h"
#include "util/FormattedString.h"

void UINumberText::Awake() {
    if (!text) text = GetComponent<engine::Text>();
    SetNumber(m_number);
}

void UINumberText::OnEnable() {
    auto* button = GetComponent<engine::Button>();
    if (!interactive || !button) return;
    // The listener reads m_number at the click, so later changes need no new registration. It
    // captures this, hence its removal in OnDisable.
    clickListener_ = button->onClick.AddListener(
        [this] { Toast::Show(util::FormatFixed(m_number, 0, ","), gameObject()->position()); });
}

void UINumberText::OnDisable() {
    if (auto* button = GetComponent<engine::Button>(); button && clickListener_)
        button->onClick.RemoveListener(clickListener_);
    // Zero means no listener is registered.
    clickListener_ = 0;
}

std::string UINumberText::TextFor(double n) const { return util::ToFormattedString(n, false, maxDigits); }

void UINumberText::SetNumber(double n) {
    m_number = n;
    const std::string shown = TextFor(n);
    if (text) text->SetText(shown);
    if (textPro) textPro->SetText(shown);
}

void UINumberText::SetText(const std::vector<UINumberText*>& labels, double number) {
    for (UINumberText* label : labels)
        if (label) label->SetNumber(number);
}
