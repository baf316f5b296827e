/*
 * Keeps one piece of popup content, the static `current`, and presents it through whichever popup
 * object the scene has. The Show overloads with separate arguments pack them into a Data, and
 * Show(Data) stores it before Present fills the views and starts the open animation. Button clicks
 * and the back key both end in BtnPressed, which looks up the callback in `current` at the moment
 * of the press, so new content needs no new listeners. Present also joins the back stack, and
 * Dismiss or OnDisable leaves it again.
 */
#include "services/Popup.h"

#include <exception>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/CanvasGroup.h"
#include "platform/engine/ui/Text.h"
#include "services/BackButton.h"
#include "services/CommonHost.h"

namespace {

// Set by Awake, or by instance() after a search. When get() gives null, instance() searches the
// scene again.
ComponentRef<Popup> g_instance;

// The `index`-th button of a row (children without a button are skipped).
engine::GameObject* ButtonIn(engine::GameObject* row, int index) {
    if (!row) return nullptr;
    int seen = 0;
    // Only children with a button advance `seen`. With children image, Yes, No, index 0 gives Yes,
    // 1 gives No and 2 gives null, which is what ends the loop in BindButtons.
    for (auto& child : row->children()) {
        if (!child->GetComponent<engine::Button>()) continue;
        if (seen++ == index) return child.get();
    }
    return nullptr;
}

// The label of a popup button: two levels down, else the first label below it.
engine::Text* LabelOf(engine::GameObject* button) {
    if (!button) return nullptr;
    // A gap at either level, or a holder without a text, falls through to the search below.
    if (engine::GameObject* content = button->GetChild(0))
        if (engine::GameObject* holder = content->GetChild(0))
            if (auto* text = holder->GetComponent<engine::Text>()) return text;
    return button->GetComponentInChildren<engine::Text>(true);
}

void SetLabel(engine::GameObject* button, const std::string& text) {
    if (engine::Text* label = LabelOf(button)) label->SetText(text);
}

void SetActive(engine::GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

void Write(engine::Text* view, const std::string& text) {
    if (view) view->SetText(text);
}

}  // namespace

Popup::Data Popup::current;

Popup* Popup::instance() {
    if (Popup* p = g_instance.get()) return p;
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return nullptr;
    Popup* found = engine->FindObjectOfType<Popup>();
    if (!found) found = engine->FindObjectOfType<Popup>(true);
    if (found) g_instance = ComponentRef<Popup>(found);
    return found;
}

engine::GameObject* Popup::elements() {
    Popup* p = instance();
    return p ? p->gameObject()->GetChild(0) : nullptr;
}

void Popup::Show(std::string title, std::string msg, std::string btnActionText, std::function<void()> btnAction) {
    Data data{std::move(title), std::move(msg), {std::move(btnActionText)}, {}};
    // Pushed separately because a braced list would copy the callback, while push_back can move
    // it.
    data.btnsAction.push_back(std::move(btnAction));
    Show(std::move(data));
}

void Popup::Show(std::string title, std::string msg, std::string btn1ActionText, std::function<void()> btn1Action,
                 std::string btn2ActionText, std::function<void()> btn2Action) {
    Data data{std::move(title), std::move(msg), {std::move(btn1ActionText), std::move(btn2ActionText)}, {}};
    data.btnsAction.push_back(std::move(btn1Action));
    data.btnsAction.push_back(std::move(btn2Action));
    Show(std::move(data));
}

void Popup::Show(Data data) {
    // Stored before the popup is looked up, so the content is replaced even when the scene has no
    // popup. `data` is moved from here; the code below must read `current`.
    current = std::move(data);
    Popup* popup = instance();
    if (!popup) {
        engine::Log::Warning("Popup.Show without a popup in the scene: \"" + current.title + "\" \"" + current.msg +
                             "\"");
        return;
    }
    popup->Present(current);
}

void Popup::ShowWarning(std::string msg) {
    Show("Warning", std::move(msg), "Ok", [] { Dismiss(); });
}

// `current` keeps its texts and callbacks. The back key stops answering because the entry is
// removed.
void Popup::Dismiss() {
    SetActive(elements(), false);
    LeaveBackStack();
}

void Popup::JoinBackStack() {
    // On top of the stack while shown: the back key answers the popup as its last button would
    // (the only one, or the second: "No", "Cancel").
    LeaveBackStack();
    // The number of callbacks picks the button, not the number of labels: two callbacks give index
    // 2 - 1 = 1, one gives 0. The lambda captures nothing and finds popup and content when the key
    // is pressed.
    backEntry_ = BackButtonHandler::Register([] {
                     if (!IsShowing() || current.btnsAction.empty()) return;
                     if (Popup* p = instance()) p->BtnPressed(static_cast<int>(current.btnsAction.size()) - 1);
                 }).id;
}

void Popup::LeaveBackStack() {
    // 0 means no entry is registered, so leaving twice does nothing.
    if (!backEntry_) return;
    BackButtonHandler::Remove(BackButtonHandler::FunctionId{backEntry_});
    backEntry_ = 0;
}

// A popup disabled without Dismiss must not keep its place on the back stack.
void Popup::OnDisable() { LeaveBackStack(); }

bool Popup::IsShowing() {
    engine::GameObject* e = elements();
    return e && e->activeInHierarchy();
}

void Popup::BtnPressed(int indx) {
    // An index without a callback is ignored: with one callback stored, index 1 fails since 1 >=
    // 1.
    if (indx < 0 || static_cast<std::size_t>(indx) >= current.btnsAction.size()) return;
    // A copy: the callback may show another popup and so replace `current`.
    const std::function<void()> action = current.btnsAction[static_cast<std::size_t>(indx)];
    if (!action) return;
    // Exceptions end here and are logged, so a failing callback does not unwind into the click
    // event or the back key handler that called it.
    try {
        action();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("popup button callback failed: ") + e.what());
    } catch (...) {
        engine::Log::Error("popup button callback failed");
    }
}

void Popup::Awake() {
    // The popup that woke last takes over from an earlier one.
    g_instance = ComponentRef<Popup>(this);
    BindButtons();
    SetActive(gameObject()->GetChild(0), false);
}

void Popup::BindButtons() {
    // Without buttonsParent, bound_ stays false, so the call in Present can still bind once the
    // parent is set. Once bound, further calls add no second listener, which would run a callback
    // twice per click.
    if (bound_ || !buttonsParent) return;
    bound_ = true;
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; engine::GameObject* button = ButtonIn(buttonsParent->GetChild(row), i); ++i) {
            // The one-button row answers as the first button.
            const int index = row == 0 ? 0 : i;
            button->GetComponent<engine::Button>()->onClick.AddListener([self = ComponentRef<Popup>(this), index] {
                if (Popup* p = self.get()) p->BtnPressed(index);
            });
        }
    }
}

void Popup::Present(const Data& data) {
    // The caller is what one needs when a popup turns up unexpectedly.
    engine::Log::Debug("Popup.Show \"" + data.title + "\" \"" + data.msg + "\"");
    engine::GameObject* shown = gameObject()->GetChild(0);
    if (raiseOnShow) raiseOnShow->SetAsLastSibling();
    SetActive(shown, true);
    BindButtons();
    JoinBackStack();

    engine::GameObject* oneRow = buttonsParent ? buttonsParent->GetChild(0) : nullptr;
    engine::GameObject* twoRow = buttonsParent ? buttonsParent->GetChild(1) : nullptr;
    const auto label = [&data](std::size_t i) { return i < data.btnsActionText.size() ? data.btnsActionText[i] : ""; };
    // The labels choose the row: none or one shows the single button, with an empty text if there
    // is no label; two or more show the pair, and labels after the second are not used.
    if (data.btnsActionText.size() < 2) {
        SetLabel(ButtonIn(oneRow, 0), label(0));
        SetActive(oneRow, true);
        SetActive(twoRow, false);
    } else {
        SetLabel(ButtonIn(twoRow, 0), label(0));
        SetLabel(ButtonIn(twoRow, 1), label(1));
        SetActive(twoRow, true);
        SetActive(oneRow, false);
    }

    Write(titleText, data.title);
    Write(titleTextPro, data.title);
    Write(msgText, data.msg);
    Write(msgTextPro, data.msg);

    // A popup shown again while still opening must drop its old animations, or they would go on
    // changing the same scale and alpha.
    animScale.Stop();
    animFade.Stop();
    if (!shown) return;
    const engine::Vec3 from{kOpenScaleFrom, kOpenScaleFrom, 1};
    // The start values are set directly as well, so the popup does not depend on the first
    // animation step to leave its old size. The scale runs from 0.8 to 1 in x and y over 0.15 s; z
    // stays 1.
    shown->SetLocalScale(from);
    animScale = Interpolate::Scale(shown, from, {1, 1, 1}, kOpenSeconds);
    if (auto* group = shown->GetComponent<engine::CanvasGroup>()) {
        group->alpha = 0;
        animFade = Interpolate::UIGroupFade(group, 0, 1, kOpenSeconds);
    }
}
