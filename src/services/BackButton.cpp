/*
 * Keeps one process-wide stack of back-key actions and runs the last one when escape is pressed.
 * BackButton components push their button when enabled and take it out when disabled, while other
 * code can push events or callbacks itself. The handler object polls the key in Update and calls
 * InvokeTop, which leaves the entry on the stack: whoever registered it must remove it.
 */
#include "services/BackButton.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Button.h"

std::vector<ButtonAction> BackButtonHandler::registeredActions;

namespace {

ComponentRef<BackButtonHandler> g_handler;
std::uint64_t g_nextFunctionId = 1;

// True for a button entry whose button has been destroyed: buttonKey still holds the old address
// while the component reference gives null. Event and callback entries have a null buttonKey, so
// they are kept.
bool HoldsDeadButton(const ButtonAction& a) {
    return a.buttonKey && !a.uiButton.get() && !a.editorEvent && !a.function;
}

void DropDeadButtons() { std::erase_if(BackButtonHandler::registeredActions, HoldsDeadButton); }

// Searches from the bottom, so with the stack A, B, A removing A leaves B, A and the top stays the
// same.
template <class Pred>
void RemoveFirst(Pred pred) {
    auto& stack = BackButtonHandler::registeredActions;
    const auto it = std::find_if(stack.begin(), stack.end(), pred);
    if (it != stack.end()) stack.erase(it);
}

}  // namespace

void BackButtonHandler::Register(engine::Button* uiButton) {
    if (!uiButton) return;
    // Must come before the push, because EnsureInstance clears the whole stack when it has to
    // create a handler and would drop the new entry.
    EnsureInstance();
    DropDeadButtons();
    ButtonAction a;
    a.uiButton = ComponentRef<engine::Button>(uiButton);
    a.buttonKey = uiButton;
    registeredActions.push_back(std::move(a));
}

void BackButtonHandler::Remove(const engine::Button* uiButton) {
    if (!uiButton) return;
    RemoveFirst([uiButton](const ButtonAction& a) { return a.buttonKey == uiButton; });
}

void BackButtonHandler::Register(engine::Event<>* editorEvent) {
    if (!editorEvent) return;
    EnsureInstance();
    DropDeadButtons();
    ButtonAction a;
    a.editorEvent = editorEvent;
    registeredActions.push_back(std::move(a));
}

void BackButtonHandler::Remove(const engine::Event<>* editorEvent) {
    if (!editorEvent) return;
    RemoveFirst([editorEvent](const ButtonAction& a) { return a.editorEvent == editorEvent; });
}

BackButtonHandler::FunctionId BackButtonHandler::Register(std::function<void()> function) {
    if (!function) return {};
    EnsureInstance();
    DropDeadButtons();
    ButtonAction a;
    a.function = std::move(function);
    // Ids start at 1, which leaves 0 to mean "no callback", as returned for an empty function.
    a.functionId = g_nextFunctionId++;
    const FunctionId id{a.functionId};
    registeredActions.push_back(std::move(a));
    return id;
}

void BackButtonHandler::Remove(FunctionId function) {
    // Button and event entries carry functionId 0, so without this check an empty id would remove
    // the first of them.
    if (!function.id) return;
    RemoveFirst([function](const ButtonAction& a) { return a.functionId == function.id; });
}

void BackButtonHandler::InvokeTop() {
    DropDeadButtons();
    if (registeredActions.empty()) return;
    // A copy: the action may change the stack (a screen closing removes its own entry).
    const ButtonAction top = registeredActions.back();
    // An exception from an action is logged and stops here, so it does not reach Update and the
    // frame loop.
    try {
        if (engine::Button* b = top.uiButton.get()) {
            b->onClick.Invoke();
        } else if (top.editorEvent) {
            top.editorEvent->Invoke();
        } else if (top.function) {
            top.function();
        }
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("back key action failed: ") + e.what());
    } catch (...) {
        engine::Log::Error("back key action failed");
    }
}

BackButtonHandler* BackButtonHandler::EnsureInstance() {
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return nullptr;
    if (BackButtonHandler* h = g_handler.get(); h && h->gameObject()->activeInHierarchy()) return h;
    // Without a live reader the entries belong to an engine that has gone (its components never
    // got to remove them): the stack starts afresh with this one.
    registeredActions.clear();
    engine::GameObject* object = engine->CreateObject("BackButtonHandler");
    engine->DontDestroyOnLoad(object);
    BackButtonHandler* handler = object->AddComponent<BackButtonHandler>();
    g_handler = ComponentRef<BackButtonHandler>(handler);
    return handler;
}

void BackButtonHandler::Update() {
    engine::Engine* engine = engine::Engine::Current();
    if (engine && engine->input().GetKeyDown(engine::KeyCode::Escape)) InvokeTop();
}

engine::Button* BackButton::button() {
    if (!btn) btn = GetComponent<engine::Button>();
    return btn;
}

void BackButton::OnEnable() {
    // The registered button is remembered apart from `btn`, which is public and may change before
    // OnDisable has to remove this same entry.
    registered_ = button();
    BackButtonHandler::Register(registered_);
}

void BackButton::OnDisable() {
    BackButtonHandler::Remove(registered_);
    registered_ = nullptr;
}
