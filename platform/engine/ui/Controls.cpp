/*
 * Holds the behaviour of the interactive controls: toggles and their groups, dropdowns, text
 * fields and sliders. A tap reaches a control through Press and text through OnTextInput and
 * OnKey, and these end in the same public setters that code calls. Those setters first bring the
 * value into its allowed form, return early if nothing changed, then store it, update the graphics
 * and raise the event last, so listeners see a finished state. The WithoutNotify variants store
 * and show without raising it.
 */
#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/CanvasGroup.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Toggle.h"

namespace engine {

bool Selectable::IsInteractable() const {
    // One disabled group anywhere above is enough to block the control; an inactive or disabled
    // group component has no say.
    if (!interactable) return false;
    for (const GameObject* o = gameObject(); o; o = o->parent()) {
        if (auto* g = o->GetComponent<CanvasGroup>(); g && g->isActiveAndEnabled() && !g->interactable) return false;
    }
    return true;
}

Text* Button::Label() const { return gameObject() ? gameObject()->GetComponentInChildren<Text>(true) : nullptr; }

// Toggle.

void Toggle::SetIsOn(bool on) {
    if (on_ == on) return;
    if (!on && group && !group->allowSwitchOff && isActiveAndEnabled()) {
        // The last toggle that is on in a group stays on.
        bool otherOn = false;
        // Members are found by searching the whole tree, since a toggle points to its group but
        // the group keeps no list.
        for (auto* t : group->gameObject()->Root()->GetComponentsInChildren<Toggle>(true))
            if (t != this && t->group == group && t->on_) otherOn = true;
        if (!otherOn) return;
    }
    // Must be stored before the group is told. With A on and B tapped, NotifyOn calls
    // SetIsOn(false) on A, whose check above then finds B on and lets A go off. A's event is
    // raised before B's.
    on_ = on;
    ShowState();
    if (on_ && group) group->NotifyOn(this);
    onValueChanged.Invoke(on_);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    // The group is not consulted, so the caller is responsible for how many of its toggles are on.
    on_ = on;
    ShowState();
}

void Toggle::Press(Vec2) { SetIsOn(!on_); }

void Toggle::ShowState() {
    if (graphic && graphic->gameObject()) graphic->SetEnabled(on_);
}

void ToggleGroup::NotifyOn(Toggle* on) {
    if (!gameObject()) return;
    for (auto* t : gameObject()->Root()->GetComponentsInChildren<Toggle>(true))
        if (t != on && t->group == this && t->isOn()) t->SetIsOn(false);
}

// Dropdown.

void Dropdown::SetValue(int index) {
    if (options.empty()) return;
    // With three options, 7 selects index 2 and -1 selects index 0.
    index = std::clamp(index, 0, static_cast<int>(options.size()) - 1);
    if (index == value_) {
        // The index may be the same while the option texts have changed, so the caption is
        // refreshed without an event.
        RefreshShownValue();
        return;
    }
    value_ = index;
    RefreshShownValue();
    onValueChanged.Invoke(value_);
}

void Dropdown::SetValueWithoutNotify(int index) {
    value_ = options.empty() ? 0 : std::clamp(index, 0, static_cast<int>(options.size()) - 1);
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    // The options can be changed from outside, so the index is checked again; when it is out of
    // range the caption keeps its text.
    if (captionText && value_ >= 0 && value_ < static_cast<int>(options.size())) captionText->text = options[value_];
}

void Dropdown::Hide() {
    // Can run from a click inside the list itself: Event::Invoke calls a copy of the listener, so
    // its captures outlive the destroyed button.
    if (list_) Engine::Current()->Destroy(list_);
    list_ = nullptr;
}

void Dropdown::Press(Vec2) {
    // A second press while the list is open only closes it.
    if (list_) {
        Hide();
        return;
    }
    // The list of options opens over everything, below the control, as far as the screen allows.
    Engine* engine = Engine::Current();
    GameObject* root = gameObject()->Root();
    list_ = engine->CreateObject("Dropdown List", root);
    list_->Stretch();
    auto* shade = list_->AddComponent<Image>();
    shade->color = Color(0, 0, 0, 0.45f);
    auto* closer = list_->AddComponent<Button>();
    closer->onClick.AddListener([this] { Hide(); });
    const Rect r = gameObject()->WorldRect();
    const Vec2 screen = engine->screenSize();
    // Rows are at least 56 units high, and the list takes up at most 70% of the screen's height.
    const float rowH = std::max(56.f, r.h);
    const float listH = std::min(rowH * static_cast<float>(options.size()), screen.y * 0.7f);
    GameObject* box = engine->CreateObject("Content", list_);
    box->SetAnchors({0, 0}, {0, 0});
    box->rect().pivot = {0, 1};
    box->SetSize({r.w, listH});
    // The box hangs from the control's lower edge (y up) and is raised if it would pass the
    // bottom. At r.y = 200 with a list 600 high, top becomes 600 and the box ends at 0.
    const float top = std::clamp(r.y, listH, screen.y);
    box->SetPosition({r.x, top, 0});
    auto* bg = box->AddComponent<Image>();
    bg->color = Color::Hex(0xFFFFFF);
    bg->shape = Shape::RoundedRect;
    bg->cornerRadius = 10;
    // Only whole rows are made, with the selected one near the middle. For 20 options, rows of 60
    // and a list of 896, 14 fit; value 10 gives first = 3 and rows 3 to 16, value 19 is held at
    // first = 6.
    const int visible = static_cast<int>(listH / rowH);
    const int first = std::clamp(value_ - visible / 2, 0, std::max(0, static_cast<int>(options.size()) - visible));
    for (int i = first; i < static_cast<int>(options.size()) && i < first + visible; ++i) {
        GameObject* row = engine->CreateObject("Item " + std::to_string(i), box);
        row->SetAnchors({0, 1}, {1, 1});
        row->rect().pivot = {0.5f, 1};
        row->rect().sizeDelta = {0, rowH};
        row->rect().anchoredPosition = {0, -rowH * static_cast<float>(i - first)};
        auto* img = row->AddComponent<Image>();
        img->color = i == value_ ? Color::Hex(0xFFE8A3) : Color(1, 1, 1, 0);
        auto* btn = row->AddComponent<Button>();
        btn->onClick.AddListener([this, i] {
            // Closed before the value is set, so listeners of onValueChanged find the dropdown
            // collapsed.
            Hide();
            SetValue(i);
        });
        GameObject* label = engine->CreateObject("Item Label", row);
        label->Stretch(16, 0, 16, 0);
        auto* t = label->AddComponent<Text>();
        t->text = options[i];
        t->color = Color::Hex(0x1F2937);
        t->fontSize = 26;
        t->alignment = TextAnchor::MiddleLeft;
    }
}

// InputField.

namespace {

std::size_t Utf8Length(const std::string& s) {
    std::size_t n = 0;
    // Bytes of the form 10xxxxxx continue a character, so counting the others counts characters:
    // "é" has two bytes and counts once.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

}  // namespace

std::string InputField::Filter(const std::string& value) const {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        bool ok = true;
        switch (contentType) {
            case ContentType::IntegerNumber:
            case ContentType::Pin:
                // The minus is tested against what was kept so far, not the input position: "a-5"
                // becomes "-5", while "5-3" becomes "53".
                ok = (c >= '0' && c <= '9') || (c == '-' && out.empty() && contentType != ContentType::Pin);
                break;
            case ContentType::DecimalNumber:
                ok = (c >= '0' && c <= '9') || c == '.' || (c == '-' && out.empty());
                break;
            case ContentType::Alphanumeric:
                ok = std::isalnum(static_cast<unsigned char>(c)) != 0;
                break;
            case ContentType::EmailAddress:
                ok = c != ' ' && c != '\n';
                break;
            default:
                ok = c != '\n' && c != '\r';
                break;
        }
        if (ok) out += c;
    }
    if (characterLimit > 0 && Utf8Length(out) > static_cast<std::size_t>(characterLimit)) {
        // Cuts at the start of the first character over the limit, so none is split. "añb" with a
        // limit of 2 stops at byte 3 and keeps "añ". A limit of zero or less means none.
        std::size_t chars = 0, i = 0;
        for (; i < out.size(); ++i) {
            if ((static_cast<unsigned char>(out[i]) & 0xC0) != 0x80) {
                if (chars == static_cast<std::size_t>(characterLimit)) break;
                ++chars;
            }
        }
        out.resize(i);
    }
    return out;
}

void InputField::SetText(const std::string& value) {
    const std::string filtered = Filter(value);
    // Compared after filtering, so a rejected character raises no event.
    if (filtered == text_) return;
    text_ = filtered;
    ShowText();
    onValueChanged.Invoke(text_);
}

void InputField::SetTextWithoutNotify(const std::string& value) {
    text_ = Filter(value);
    ShowText();
}

void InputField::ShowText() {
    if (textComponent) {
        // What the user typed is shown as typed, never translated.
        textComponent->autoTranslate = false;
        textComponent->text = contentType == ContentType::Password || contentType == ContentType::Pin
                                  ? std::string(Utf8Length(text_), '*')
                                  : text_;
        // The bar marks the cursor in the shown text only; text_ never contains it.
        if (focused_) textComponent->text += "|";
    }
    if (placeholder && placeholder->gameObject()) placeholder->SetEnabled(text_.empty() && !focused_);
}

void InputField::ActivateInputField() {
    if (focused_) return;
    Engine::Current()->input().SetFocus(this);
    focused_ = true;
    ShowText();
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // When the input no longer points to this field, the editing is ended directly.
    if (Engine::Current() && Engine::Current()->input().focus() == this)
        Engine::Current()->input().SetFocus(nullptr);
    else
        OnFocusLost();
}

void InputField::OnFocusLost() {
    if (!focused_) return;
    // Cleared first, so ShowText drops the cursor bar and a repeated call, even from a listener,
    // does not raise onEndEdit twice.
    focused_ = false;
    ShowText();
    onEndEdit.Invoke(text_);
}

void InputField::OnDestroy() {
    // Keeps the input from holding a pointer to a destroyed field.
    if (Engine::Current() && Engine::Current()->input().focus() == this) Engine::Current()->input().SetFocus(nullptr);
}

// Text is added at the end and the whole is filtered again, so the limit applies to the sum.
void InputField::OnTextInput(const std::string& utf8) { SetText(text_ + utf8); }

void InputField::OnKey(KeyCode key) {
    if (key == KeyCode::Backspace && !text_.empty()) {
        // Removes a whole character: for "né" (three bytes) cut moves from 2 back to 1, leaving
        // "n".
        std::size_t cut = text_.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(text_[cut]) & 0xC0) == 0x80) --cut;
        SetText(text_.substr(0, cut));
    } else if (key == KeyCode::Return) {
        DeactivateInputField();
    }
}

// Slider.

float Slider::Clamp(float v) const {
    // The bounds are sorted because std::clamp needs them in order and a slider may run from a
    // high value to a low one.
    v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float v) {
    v = Clamp(v);
    // Dragging on past the end clamps to the same value and so raises nothing.
    if (v == value_) return;
    value_ = v;
    ShowValue();
    onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) {
    value_ = Clamp(v);
    ShowValue();
}

float Slider::normalizedValue() const {
    // Equal bounds would divide by zero. Reversed ones work: from 10 to 0, the value 7.5 gives
    // -2.5 / -10 = 0.25.
    return maxValue == minValue ? 0.f : (value_ - minValue) / (maxValue - minValue);
}

void Slider::ShowValue() {
    if (fill) {
        fill->type = Image::Type::Filled;
        fill->fillMethod = FillMethod::Horizontal;
        fill->fillAmount = normalizedValue();
    }
}

void Slider::Press(Vec2 point) {
    const Rect r = gameObject()->WorldRect();
    // A control without width has no position to measure, so the value stays.
    if (r.w <= 0) return;
    // With x = 100 and width 200, a press at 150 is a quarter of the way: 2.5 on a range of 0 to
    // 10, or 3 with whole numbers. Points beyond the ends count as the ends.
    SetValue(minValue + (maxValue - minValue) * Clamp01((point.x - r.x) / r.w));
}

}  // namespace engine
