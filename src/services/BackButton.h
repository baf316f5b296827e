#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ui/Event.h"
#include "util/CommonHost.h"

namespace engine {
class Button;
}

// One entry of the back-key stack: a button to click, an event to raise or a callback to call.
struct ButtonAction {
    ComponentRef<engine::Button> uiButton;
    engine::Event<>* editorEvent = nullptr;
    std::function<void()> function;

    // What identifies the entry for Remove (compared only, never dereferenced).
    const engine::Button* buttonKey = nullptr;
    std::uint64_t functionId = 0;
};

// The device back key (escape). A stack of actions: the key runs the one registered last. The
// screens put BackButton on their back or close buttons, so the most recently shown screen
// answers the key; code can also register an event or a callback directly.
//
//     BackButtonHandler::Register(closeButton);          // usually done by BackButton
//     auto id = BackButtonHandler::Register([] { ... });
//     BackButtonHandler::Remove(id);
//
// The key is read every frame by a hidden persistent object ("BackButtonHandler") that the
// first registration creates.
class BackButtonHandler : public engine::Component {
    LUDO_COMPONENT(BackButtonHandler)
  public:
    // The stack; the last entry is the top.
    static std::vector<ButtonAction> registeredActions;

    // Identifies a registered callback.
    struct FunctionId {
        std::uint64_t id = 0;
    };

    static void Register(engine::Button* uiButton);
    // Removes the first entry holding that button.
    static void Remove(const engine::Button* uiButton);
    // The event must outlive its entry: remove it before the event goes.
    static void Register(engine::Event<>* editorEvent);
    static void Remove(const engine::Event<>* editorEvent);
    static FunctionId Register(std::function<void()> function);
    static void Remove(FunctionId function);

    // What the back key does: clicks the top entry's button when it still exists, else raises
    // its event, else calls its callback. Entries whose button is gone are dropped first. An
    // empty stack does nothing.
    static void InvokeTop();
    // The reader of the key in the current engine, made when missing. Null without an engine.
    static BackButtonHandler* EnsureInstance();

  protected:
    void Update() override;
};

// Registers its button with the back-key stack while its object is enabled.
class BackButton : public engine::Component {
    LUDO_COMPONENT(BackButton)
  public:
    // The button on this object (looked up on first use when not set).
    engine::Button* btn = nullptr;

    engine::Button* button();
    void VisitRefs(const engine::RefVisitor& v) override { v(btn); }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    engine::Button* registered_ = nullptr;
};
