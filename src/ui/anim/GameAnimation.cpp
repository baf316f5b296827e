/*
 * Drives a value from 0 to 1, or back, and lets each subclass's Blend turn it into something
 * visible. Play, PlayReversed and Resume start Run on the shared host; Run advances timeElapsed
 * once a frame and passes the fraction to SetValue, which applies the curve, calls Blend and
 * raises ValueChanged. Pause ends the routine but keeps timeElapsed and reversed, so Resume goes
 * on from there. A mixer drives its children through their SetValue, without runs of their own.
 */
#include "ui/anim/GameAnimation.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/ui/CanvasGroup.h"
#include "platform/engine/ui/Image.h"
#include "util/Rand.h"

// c_ is left out: with a shared handle the copy's Pause would end the original's run.
GameAnimation::GameAnimation(const GameAnimation& other)
    : Component(other),
      value(other.value),
      ValueChanged(other.ValueChanged),
      duration(other.duration),
      curve(other.curve),
      loop(other.loop),
      playOnEnable(other.playOnEnable),
      timeElapsed(other.timeElapsed),
      reversed(other.reversed),
      endCallback(other.endCallback) {}

// value and ValueChanged get the raw f; only Blend sees the curved one, which a curve may take
// outside 0–1.
void GameAnimation::SetValue(float f) {
    value = f;
    Blend(curve ? curve->curve.Evaluate(f) : f);
    if (ValueChanged) ValueChanged(f);
}

void GameAnimation::Play() {
    // Resume does nothing during a run, so the old one must end first.
    Pause();
    timeElapsed = 0;
    reversed = false;
    Resume();
}

void GameAnimation::PlayReversed() {
    Pause();
    timeElapsed = 0;
    // Time still counts up from 0; Run flips the fraction.
    reversed = true;
    Resume();
}

void GameAnimation::Stop() {
    Pause();
    timeElapsed = 1;
    // Calls Blend directly, so the curve, ValueChanged and endCallback are passed over.
    Blend(1);
}

void GameAnimation::Reset() {
    Pause();
    timeElapsed = 0;
    Blend(0);
}

void GameAnimation::Pause() {
    CommonHost::Stop(c_);
    c_ = {};
}

void GameAnimation::Resume() {
    if (isPlaying()) return;
    c_ = CommonHost::Start(Run(ComponentRef<GameAnimation>(this)));
}

void GameAnimation::OnEnable() {
    if (playOnEnable) Play();
}

void GameAnimation::OnDisable() {
    // The host would keep the run going while hidden, so it is ended here; without playOnEnable it
    // goes on.
    if (playOnEnable) Reset();
}

engine::Routine GameAnimation::Run(ComponentRef<GameAnimation> self) {
    while (true) {
        GameAnimation* a = self.get();
        if (!a) co_return;
        while (a->timeElapsed < a->duration) {
            // At 0.1 s of 0.4 s, t is 0.25, or 0.75 when reversed. A duration of 0 never enters
            // the loop, so it is never a divisor.
            const float t = a->timeElapsed / a->duration;
            a->SetValue(a->reversed ? 1 - t : t);
            co_await engine::NextFrame();
            // The component may be destroyed during the wait, so the pointer is fetched anew
            // before it is used.
            a = self.get();
            if (!a) co_return;
            a->timeElapsed += static_cast<float>(engine::Time().deltaTime);
        }
        // The loop stops short of the exact end, so the end is blended here; value and
        // ValueChanged stay at the last step.
        a->Blend(a->reversed ? 0.f : 1.f);
        if (a->endCallback) {
            // The callback may replace endCallback or destroy the component; the copy outlives
            // both.
            const std::function<void()> cb = a->endCallback;
            cb();
            a = self.get();
            if (!a) co_return;
        }
        if (!a->loop) {
            // Left at the full duration, so a later Resume shows the end and raises the callback
            // again at once.
            a->timeElapsed = a->duration;
            a->c_ = {};
            co_return;
        }
        a->timeElapsed = 0;
    }
}

void GroupAlphaAnimation::Blend(float f) {
    for (engine::CanvasGroup* g : targets)
        if (g) g->alpha = startAlpha + (endAlpha - startAlpha) * f;
}

void GroupAlphaAnimation::VisitRefs(const engine::RefVisitor& v) {
    for (auto*& t : targets) v(t);
}

void ImageFillAnimation::Blend(float f) {
    const float fill =
        std::clamp(f, 0.f, 1.f) * static_cast<float>(endValue - startValue) + static_cast<float>(startValue);
    for (engine::Image* i : targets)
        if (i) i->fillAmount = fill;
}

void ImageFillAnimation::VisitRefs(const engine::RefVisitor& v) {
    for (auto*& t : targets) v(t);
}

void SpriteAnimation::Blend(float f) {
    if (sprites.empty() || targets.empty()) return;
    const int count = static_cast<int>(sprites.size());
    // With 4 sprites, f 0.5 gives index 2; f 1 gives 4, which the clamp brings to 3.
    const int index = std::clamp(static_cast<int>(std::floor(static_cast<float>(count) * f)), 0, count - 1);
    for (engine::Image* i : targets)
        if (i) i->sprite = sprites[static_cast<std::size_t>(index)];
}

void SpriteAnimation::VisitRefs(const engine::RefVisitor& v) {
    for (auto*& t : targets) v(t);
}

void ObjectsStateAnimation::Blend(float f) {
    // With the default range, a curve that overshoots 1 hides the targets for that time.
    const bool on = activeRange.x <= f && f <= activeRange.y;
    for (engine::GameObject* o : targets)
        if (o) o->SetActive(on);
}

void ObjectsStateAnimation::VisitRefs(const engine::RefVisitor& v) {
    for (auto*& t : targets) v(t);
}

void TransformAnimation::ReadKeyPoint(KeyPoint& k) const {
    if (!k.refTransform) return;
    switch (space) {
        case TransformSpace::World:
            k.position = k.refTransform->position();
            k.rotation = k.refTransform->eulerAngles();
            break;
        case TransformSpace::Local:
            k.position = k.refTransform->localPosition();
            k.rotation = k.refTransform->localEulerAngles();
            break;
        case TransformSpace::Anchored: {
            const engine::Vec2 a = k.refTransform->rect().anchoredPosition;
            // Blend writes only x and y in this space, so z is a filler.
            k.position = {a.x, a.y, 0};
            k.rotation = k.refTransform->localEulerAngles();
            break;
        }
    }
    k.scale = k.refTransform->localScale();
}

void TransformAnimation::Blend(float f) {
    // Read on every blend, so the targets follow references that move during the run.
    ReadKeyPoint(startPoint);
    ReadKeyPoint(endPoint);
    const engine::Vec3 p = engine::Vec3::Lerp(startPoint.position, endPoint.position, f);
    // Angles are blended as plain numbers: 350 to 10 at f 0.5 gives 180, not 0.
    const engine::Vec3 r = engine::Vec3::Lerp(startPoint.rotation, endPoint.rotation, f);
    const engine::Vec3 s = engine::Vec3::Lerp(startPoint.scale, endPoint.scale, f);
    for (engine::GameObject* t : targets) {
        if (!t) continue;
        if (position) {
            if (space == TransformSpace::World) t->SetPosition(p);
            if (space == TransformSpace::Local) t->SetLocalPosition(p);
            if (space == TransformSpace::Anchored) t->rect().anchoredPosition = {p.x, p.y};
        }
        if (rotation) {
            if (space == TransformSpace::World)
                t->SetEulerAngles(r);
            else
                t->SetLocalEulerAngles(r);
        }
        if (scale) t->SetLocalScale(s);
    }
}

void TransformAnimation::VisitRefs(const engine::RefVisitor& v) {
    v(startPoint.refTransform);
    v(endPoint.refTransform);
    for (auto*& t : targets) v(t);
}

void RectAnimation::Blend(float f) {
    if (!startRect || !endRect) return;
    // Keeps a curve's overshoot from carrying the targets past either rectangle.
    f = std::clamp(f, 0.f, 1.f);
    const engine::RectLayout& a = startRect->rect();
    const engine::RectLayout& b = endRect->rect();
    for (engine::GameObject* t : targets) {
        if (!t) continue;
        if (size) t->rect().sizeDelta = a.sizeDelta + (b.sizeDelta - a.sizeDelta) * f;
        if (position) t->SetPosition(engine::Vec3::Lerp(startRect->position(), endRect->position(), f));
        if (eulers) t->SetEulerAngles(engine::Vec3::Lerp(startRect->eulerAngles(), endRect->eulerAngles(), f));
        if (scale) t->SetLocalScale(engine::Vec3::Lerp(startRect->localScale(), endRect->localScale(), f));
    }
}

void RectAnimation::VisitRefs(const engine::RefVisitor& v) {
    v(startRect);
    v(endRect);
    for (auto*& t : targets) v(t);
}

void ImageScrollAnimation::Blend(float f) {
    if (!image1 || !image2 || !image3) return;
    if (f < last_ && !collection.sprites.empty()) {
        // image1's picture must go to image3 before image1 gets a new one.
        image3->sprite = image1->sprite;
        image2->sprite = Rand::GetFromArray(collection.sprites);
        image1->sprite = Rand::GetFromArray(collection.sprites);
    }
    last_ = f;
    engine::GameObject* reel = image1->gameObject()->parent();
    if (!reel) return;
    const engine::Vec2 from = image1->gameObject()->rect().anchoredPosition;
    const engine::Vec2 to = image3->gameObject()->rect().anchoredPosition;
    // With image1 at y 100 and image3 at y -100, the reel's offset cancels image3's at f 0 and
    // image1's at f 1, so the picture carried over to image3 hides the jump back.
    reel->rect().anchoredPosition = from + (to - from) * f;
}

void ImageScrollAnimation::VisitRefs(const engine::RefVisitor& v) {
    v(image1);
    v(image2);
    v(image3);
}

float GameAnimationMixer::Entry::RelativeValue(float f) const {
    if (range.x == range.y) return f;
    // For the range 0.25 to 0.75, f 0.5 gives 0.5 and f 0.9 gives 1.
    return std::clamp((f - range.x) / (range.y - range.x), 0.f, 1.f);
}

void GameAnimationMixer::Blend(float f) {
    // Children are set on every blend, even outside their range, where they hold 0 or 1; a child's
    // own curve applies on top of the mixer's.
    for (const Entry& e : animations)
        if (e.animation) e.animation->SetValue(e.RelativeValue(f));
}

void GameAnimationMixer::VisitRefs(const engine::RefVisitor& v) {
    for (Entry& e : animations) v(e.animation);
}

namespace GameAnimationExt {

void PlayAll(const std::vector<GameAnimation*>& animations) {
    for (GameAnimation* a : animations)
        if (a) a->Play();
}

void StopAll(const std::vector<GameAnimation*>& animations) {
    for (GameAnimation* a : animations)
        if (a) a->Stop();
}

}  // namespace GameAnimationExt
