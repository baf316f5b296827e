/*
 * Turns the state of a switch into effects on objects, colours, sprites, sliders, animations,
 * hierarchy, events and stored settings. The switch calls Init on the extensions it finds, then
 * OnSwitchValChanged during its own Init, on enable and on every SetInternal. The same value can
 * therefore arrive several times in a row, and each handler has to cope with repeats.
 * UISwitchPrefSaved works in both directions: it restores the state in Init and writes it back on
 * later calls.
 */
#include "ui/switches/UISwitchExtensions.h"

#include <algorithm>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/KeyValueStore.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Toggle.h"
#include "ui/anim/uAnimatorPlayer.h"
#include "ui/bind/uKinds.h"

void UISwExtObject::OnSwitchValChanged(bool isOn) {
    if (OnObject) OnObject->SetActive(isOn);
    if (OffObject) OffObject->SetActive(!isOn);
}

void UISwExtObjectArray::OnSwitchValChanged(bool isOn) {
    for (engine::GameObject* o : OnObjects)
        if (o) o->SetActive(isOn);
    for (engine::GameObject* o : OffObjects)
        if (o) o->SetActive(!isOn);
}

void UISwExtObjectArray::VisitRefs(const engine::RefVisitor& v) {
    for (auto*& o : OnObjects) v(o);
    for (auto*& o : OffObjects) v(o);
}

void UISwExtColor::OnSwitchValChanged(bool isOn) {
    for (engine::Graphic* g : coloredElements)
        if (g) g->color = isOn ? onColor : offColor;
}

void UISwExtColor::VisitRefs(const engine::RefVisitor& v) {
    for (auto*& g : coloredElements) v(g);
}

void UISwExtSprite::OnSwitchValChanged(bool isOn) {
    if (image) image->SetValue(isOn ? onSprite : offSprite);
}

void UISwExtToggle::Init(UISwitch*) {
    if (!toggle) toggle = GetComponent<engine::Toggle>();
}

void UISwExtToggle::OnSwitchValChanged(bool isOn) {
    // Looked up again for an extension that was added after the switch ran its Init.
    if (!toggle) toggle = GetComponent<engine::Toggle>();
    if (toggle) toggle->SetIsOn(isOn);
}

void UISwExtAnimator::OnSwitchValChanged(bool isOn) {
    // Animations belong to the running app, not to a screen being put together.
    if (engine::Engine::Current()->building()) return;
    // Both stop first, so a repeated state restarts its animation, and a state without a player
    // leaves both stopped.
    if (onAnimator) onAnimator->Stop();
    if (offAnimator) offAnimator->Stop();
    uAnimatorPlayer* player = isOn ? onAnimator : offAnimator;
    if (player) player->Restart();
}

void UISwExtSlider::Init(UISwitch*) {
    if (!slider) slider = GetComponent<engine::Slider>();
}

void UISwExtSlider::OnEnable() { enabledAt_ = engine::Engine::Current()->time().time; }

void UISwExtSlider::OnSwitchValChanged(bool isOn) {
    if (!slider) slider = GetComponent<engine::Slider>();
    if (!slider) return;
    const float target = isOn ? 1.f : 0.f;
    // A slide still running would keep writing its old course over the new target, so it ends
    // before the value is compared.
    if (slide_) StopCoroutine(slide_);
    slide_ = {};
    if (slider->value() == target) return;
    // Before the first enable enabledAt_ is -1 and the time shown counts as 0, so the value is set
    // at once. Enabled at 5.0 and switched at 5.4, the slider jumps; switched at 7.0, it slides.
    const double shownFor = enabledAt_ < 0 ? 0 : engine::Engine::Current()->time().time - enabledAt_;
    constexpr double kHundredDays = 100.0 * 24 * 3600;
    const bool animate = !engine::Engine::Current()->building() && isActiveAndEnabled() &&
                         gameObject()->activeInHierarchy() && shownFor > 1 && shownFor < kHundredDays;
    if (!animate) {
        slider->SetValue(target);
        return;
    }
    // The slide runs from the opposite end, not from the current value: a slider caught at 0.5
    // while turning on goes to 0 first and then up to 1.
    slide_ = StartCoroutine(Slide(this, 1.f - target, target));
}

engine::Routine UISwExtSlider::Slide(UISwExtSlider* self, float from, float to) {
    float t = 0;
    self->slider->SetValue(from);
    while (t < kSlideSeconds) {
        co_await engine::NextFrame();
        t += engine::Engine::Current()->time().deltaTime;
        // Capped at 1 so that a long frame ends on the target: frames of 0.04 seconds give 0.4,
        // 0.8 and then 1 instead of 1.2.
        const float f = std::min(1.f, t / kSlideSeconds);
        if (self->slider) self->slider->SetValue(from + (to - from) * f);
    }
    // Clears the handle so that sliding() reports false once the slide has finished.
    self->slide_ = {};
}

void UISwExtParent::OnSwitchValChanged(bool isOn) {
    engine::GameObject* parent = isOn ? onParentRect : offParentRectt;
    // Without a parent for the new state the child stays where it is.
    if (!childRect || !parent) return;
    childRect->SetParent(parent);
    if (refit) {
        // Anchors on the parent's corners with no extra size and no offset make the rectangle
        // match the parent's.
        childRect->SetAnchors({0, 0}, {1, 1});
        childRect->rect().sizeDelta = {0, 0};
        childRect->rect().anchoredPosition = {0, 0};
    }
}

void UISwExtHirarchy::Init(UISwitch* sw) {
    if (!uISwitch) uISwitch = sw;
    if (!targetTrans) targetTrans = gameObject();
}

void UISwExtHirarchy::OnSwitchValChanged(bool isOn) {
    engine::GameObject* target = targetTrans ? targetTrans : gameObject();
    if (!target || !target->parent()) return;
    if (isOn) {
        target->SetAsLastSibling();
        return;
    }
    // The count includes the target itself. With four children it moves to index 2, just below the
    // last; as an only child it goes first.
    const int count = static_cast<int>(target->parent()->childCount());
    if (count >= 2)
        target->SetSiblingIndex(count - 2);
    else
        target->SetAsFirstSibling();
}

// The events also fire when the switch merely shows its state again, on Init and on enable, so
// listeners can't take them as proof of a change.
void UISwExtEvents::OnSwitchValChanged(bool isOn) {
    if (isOn)
        onEvent.Invoke();
    else
        offEvent.Invoke();
}

void UISwitchPrefSaved::Init(UISwitch* sw) {
    // Restored silently, so no switch events are raised; the switch shows the value after all
    // extensions are initialised. A missing key reads as 0, which turns the switch off whatever
    // _isOn held before.
    if (sw && !key.empty()) sw->SetStateSilently(engine::KeyValueStore::Instance().GetInt(key, 0) == 1);
}

void UISwitchPrefSaved::OnSwitchValChanged(bool isOn) {
    if (key.empty()) return;
    auto& store = engine::KeyValueStore::Instance();
    // A switch that starts off without a stored state leaves the store as it is.
    if (!store.HasKey(key) && !isOn) return;
    // Writes only on a difference: with no key and the switch on, 0 differs from 1 and 1 is
    // stored; a repeated on finds 1 and writes nothing.
    if (store.GetInt(key, 0) != (isOn ? 1 : 0) || !store.HasKey(key)) store.SetInt(key, isOn ? 1 : 0);
}
