/*
 * Independent UI behaviours, driven mainly by the engine's enable, disable and pointer callbacks.
 * Those that need a drop-down, image or layout element look it up on their own object and do
 * nothing without it. Drop-down listeners are held by id so that the matching teardown callback
 * can remove them. Work that spans frames is either a coroutine sliding two children at a time or
 * a deferred call that must be cancelled once its press ends.
 */
#include "ui/lists/SmallComponents.h"

#include <algorithm>
#include <random>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/art/Sprites.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/LayoutElement.h"
#include "platform/engine/ui/Text.h"
#include "services/Delayed.h"
#include "util/Rand.h"

void LinkedObjects::Show(bool on) {
    for (engine::GameObject* o : linkedObjects)
        if (o) o->SetActive(on);
}

void ChildrenRename::Rename() {
    engine::GameObject* o = gameObject();
    for (std::size_t i = 0; i < o->childCount(); ++i) {
        engine::GameObject* child = o->GetChild(i);
        std::string name = format;
        // The old name goes in first, then the index: format "{1}_{0}" turns the child "Row" at
        // index 2 into "2_Row".
        for (std::size_t at; (at = name.find("{0}")) != std::string::npos;) name.replace(at, 3, child->name());
        for (std::size_t at; (at = name.find("{1}")) != std::string::npos;) name.replace(at, 3, std::to_string(i));
        child->SetName(name);
    }
}

void ResetFields::OnEnable() {
    for (engine::InputField* f : inputFields)
        if (f) f->SetText("");
}

void UIDropdownHelper::Awake() {
    auto* dropdown = GetComponent<engine::Dropdown>();
    if (!dropdown) return;
    valuesHistory = {dropdown->value()};
    listener_ = dropdown->onValueChanged.AddListener([this](int value) {
        valuesHistory.push_back(value);
        // Drops the oldest value: starting at 0, choosing 3 and then 5 leaves {3, 5}, so the front
        // is the previous choice once there are two.
        if (valuesHistory.size() > 2) valuesHistory.erase(valuesHistory.begin());
    });
}

void UIDropdownHelper::OnDestroy() {
    if (auto* dropdown = GetComponent<engine::Dropdown>()) dropdown->onValueChanged.RemoveListener(listener_);
}

void UIDropdownLabelAlt::Apply() {
    auto* dropdown = GetComponent<engine::Dropdown>();
    if (dropdown && dropdown->value() == 0 && dropdown->captionText) dropdown->captionText->SetText(altText);
}

void UIDropdownLabelAlt::OnEnable() {
    Apply();
    auto* dropdown = GetComponent<engine::Dropdown>();
    if (dropdown && updateOnChange) listener_ = dropdown->onValueChanged.AddListener([this](int) { Apply(); });
}

void UIDropdownLabelAlt::OnDisable() {
    if (auto* dropdown = GetComponent<engine::Dropdown>(); dropdown && listener_)
        dropdown->onValueChanged.RemoveListener(listener_);
    // Zero means no listener is held, so a later disable without a new registration removes
    // nothing.
    listener_ = 0;
}

void UIImageExtensions::OnEnable() {
    auto* image = GetComponent<engine::Image>();
    if (!image || !image->sprite.empty()) return;
    if (setTransparentIfEmpty) image->color.a = 0;
    if (disableIfEmpty) image->SetEnabled(false);
}

bool ImageElement::Fit() {
    auto* image = GetComponent<engine::Image>();
    auto* element = GetComponent<engine::LayoutElement>();
    if (!image || !element || !gameObject()->parent()) return false;
    auto picture = engine::Sprites::Instance().Get(image->sprite);
    // An empty picture is refused here because both dimensions end up in a division below.
    if (!picture || picture->width <= 0 || picture->height <= 0) return false;
    element->preferredWidth = gameObject()->parent()->size().x;
    // Height is width divided by aspect: a 600x400 picture under a parent 300 wide gives 300 / 1.5
    // = 200. The casts keep the fraction that integer division would lose.
    element->preferredHeight =
        element->preferredWidth / (static_cast<float>(picture->width) / static_cast<float>(picture->height));
    return true;
}

void EndlessScroll::OnEnable() {
    engine::GameObject* o = gameObject();
    if (o->childCount() < 2) return;
    // The shuffle happens on the first enable with enough children; later enables keep that order
    // but restart from the first pair.
    if (randomize && !shuffled_) {
        shuffled_ = true;
        std::vector<engine::GameObject*> order;
        // The children are listed before any is moved, since SetSiblingIndex changes what GetChild
        // returns.
        for (std::size_t i = 0; i < o->childCount(); ++i) order.push_back(o->GetChild(i));
        std::shuffle(order.begin(), order.end(), Rand::Generator());
        for (std::size_t i = 0; i < order.size(); ++i) order[i]->SetSiblingIndex(static_cast<int>(i));
    }
    current = 0;
    next = 1;
    StartCoroutine(Run(this));
}

engine::Routine EndlessScroll::Run(EndlessScroll* self) {
    engine::GameObject* o = self->gameObject();
    while (o->childCount() >= 2) {
        const int count = static_cast<int>(o->childCount());
        for (int i = 0; i < count; ++i) o->GetChild(static_cast<std::size_t>(i))->SetActive(false);
        engine::GameObject* a = o->GetChild(static_cast<std::size_t>(self->current));
        engine::GameObject* b = o->GetChild(static_cast<std::size_t>(self->next));
        // The incoming child's width is the whole distance: at 200 wide it goes from x = 100 to
        // -100, which is where the next pass places it as the outgoing child, so the handover does
        // not jump.
        const float travel = b->size().x;
        a->SetLocalPosition({-a->size().x / 2, a->localPosition().y, a->localPosition().z});
        b->SetLocalPosition({b->size().x / 2, b->localPosition().y, b->localPosition().z});
        a->SetActive(true);
        b->SetActive(true);
        float moved = 0;
        while (moved < travel) {
            co_await engine::NextFrame();
            // The last step is cut to what remains: with 5 units left and 10 due this frame, it
            // moves 5 and ends exactly on the target.
            const float step = std::min(travel - moved, self->speed * engine::Engine::Current()->time().deltaTime);
            moved += step;
            for (engine::GameObject* c : {a, b}) {
                const engine::Vec3 p = c->localPosition();
                c->SetLocalPosition({p.x - step, p.y, p.z});
            }
        }
        // Both indices wrap: with three children the pairs run (0,1), (1,2), (2,0).
        self->current = (self->current + 1) % count;
        self->next = (self->next + 1) % count;
        co_await engine::WaitForSeconds(self->waitTime);
    }
}

// The press state and the pending hold stay behind; sharing the hold would let one component
// cancel the other's.
UIClickHoldTrigger::UIClickHoldTrigger(const UIClickHoldTrigger& other)
    : engine::Component(other), onClick(other.onClick), onHold(other.onHold), holdThreshold(other.holdThreshold) {}

// The deferred call captures a raw pointer to this component, so it is cancelled before the
// component goes.
UIClickHoldTrigger::~UIClickHoldTrigger() { Cancel(); }

void UIClickHoldTrigger::Cancel() {
    pressed_ = false;
    if (hold_) hold_->CancelAction();
    hold_.reset();
}

void UIClickHoldTrigger::OnPointerDown(engine::Vec2) {
    // A new press replaces an unfinished one, so at most one hold is pending.
    Cancel();
    pressed_ = true;
    // The hold fires on the shared host; the press must still be on when it does.
    hold_ = Delayed::Function(
        [this] {
            if (!pressed_) return;
            // Cleared before the listeners run, so the release that follows a hold finds no press
            // and raises no click.
            pressed_ = false;
            hold_.reset();
            onHold.Invoke();
        },
        holdThreshold);
}

void UIClickHoldTrigger::OnPointerUp(engine::Vec2) {
    // False after a hold, an exit or a disable, which is how such a release is ignored.
    if (!pressed_) return;
    Cancel();
    onClick.Invoke();
}

void UIClickHoldTrigger::OnPointerExit(engine::Vec2) { Cancel(); }

void UIClickHoldTrigger::OnDisable() { Cancel(); }
