#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "ui/anim/SpriteCollection.h"
#include "util/CommonHost.h"

namespace engine {
class CanvasGroup;
class GameObject;
class Image;
}  // namespace engine

// A shared curve that several animations can use.
struct AnimationCurveAsset {
    engine::AnimationCurve curve;
};

// An animation that plays itself: a value that runs from 0 to 1 (or back) over `duration`
// seconds and a Blend step that turns it into alphas, fills, sprites, … The run is a routine on
// the shared host, so it goes on while the animated object is hidden.
//
//     anim->duration = 0.4f;
//     anim->AddCallbackOnEnd([] { ... });
//     anim->Play();             // or PlayReversed()
class GameAnimation : public engine::Component {
  public:
    GameAnimation() = default;
    // A copy starts without a run of its own.
    GameAnimation(const GameAnimation& other);

    float value = 0;  // the last value set
    std::function<void(float)> ValueChanged;
    float duration = 1;
    std::shared_ptr<const AnimationCurveAsset> curve;  // applied in SetValue when set
    bool loop = false;
    bool playOnEnable = false;
    float timeElapsed = 0;
    bool reversed = false;
    std::function<void()> endCallback;

    // Stores `f`, maps it through the curve when one is set, blends and raises ValueChanged.
    void SetValue(float f);
    // From the start forwards / from the end backwards.
    void Play();
    void PlayReversed();
    // Ends the run and shows the end state (the elapsed time becomes 1 second).
    void Stop();
    // Ends the run and shows the start state.
    void Reset();
    void Pause();
    // Starts a run unless one is running.
    void Resume();
    bool isPlaying() const { return CommonHost::IsRunning(c_); }
    // Replaces the callback raised at the end of each run.
    void AddCallbackOnEnd(std::function<void()> cb) { endCallback = std::move(cb); }

    virtual void Blend(float f) = 0;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override { Pause(); }

  private:
    static engine::Routine Run(ComponentRef<GameAnimation> self);

    HostRoutine c_;
};

// Fades groups from startAlpha to endAlpha.
class GroupAlphaAnimation : public GameAnimation {
    LUDO_COMPONENT(GroupAlphaAnimation)
  public:
    float startAlpha = 0;
    float endAlpha = 1;
    std::vector<engine::CanvasGroup*> targets;
    void Blend(float f) override;
    void VisitRefs(const engine::RefVisitor& v) override;
};

// Fills images from startValue to endValue (f clamped to 0–1).
class ImageFillAnimation : public GameAnimation {
    LUDO_COMPONENT(ImageFillAnimation)
  public:
    int startValue = 0;
    int endValue = 1;
    std::vector<engine::Image*> targets;
    void Blend(float f) override;
    void VisitRefs(const engine::RefVisitor& v) override;
};

// Shows sprite floor(count × f) (clamped) on every target.
class SpriteAnimation : public GameAnimation {
    LUDO_COMPONENT(SpriteAnimation)
  public:
    std::vector<std::string> sprites;
    std::vector<engine::Image*> targets;
    void Blend(float f) override;
    void VisitRefs(const engine::RefVisitor& v) override;
};

// Shows its targets exactly while activeRange.x ≤ f ≤ activeRange.y.
class ObjectsStateAnimation : public GameAnimation {
    LUDO_COMPONENT(ObjectsStateAnimation)
  public:
    engine::Vec2 activeRange{0, 1};
    std::vector<engine::GameObject*> targets;
    void Blend(float f) override;
    void VisitRefs(const engine::RefVisitor& v) override;
};

// Which coordinates a TransformAnimation reads from its key points and writes.
enum class TransformSpace { World = 0, Local = 1, Anchored = 2 };

// Moves, turns and scales targets between two key points. A key point with a reference object
// copies that object's position, Euler angles and local scale before each blend.
class TransformAnimation : public GameAnimation {
    LUDO_COMPONENT(TransformAnimation)
  public:
    struct KeyPoint {
        engine::GameObject* refTransform = nullptr;
        engine::Vec3 position;
        engine::Vec3 rotation;  // Euler angles
        engine::Vec3 scale{1, 1, 1};
    };
    KeyPoint startPoint;
    KeyPoint endPoint;
    bool position = true;
    bool rotation = false;
    bool scale = false;
    TransformSpace space = TransformSpace::World;
    std::vector<engine::GameObject*> targets;
    void Blend(float f) override;
    void VisitRefs(const engine::RefVisitor& v) override;

  private:
    void ReadKeyPoint(KeyPoint& k) const;
};

// Moves, sizes, turns and scales targets between two reference rectangles (f clamped to 0–1):
// size, world position, Euler angles and local scale, each when its flag is set.
class RectAnimation : public GameAnimation {
    LUDO_COMPONENT(RectAnimation)
  public:
    engine::GameObject* startRect = nullptr;
    engine::GameObject* endRect = nullptr;
    bool size = true;
    bool position = true;
    bool eulers = false;
    bool scale = false;
    std::vector<engine::GameObject*> targets;
    void Blend(float f) override;
    void VisitRefs(const engine::RefVisitor& v) override;
};

// A reel of three pictures: each new run (a value below the last one) shifts image1's picture to
// image3 and gives image1 and image2 random pictures of the collection; the value then slides
// image1's parent from image1's place to image3's.
class ImageScrollAnimation : public GameAnimation {
    LUDO_COMPONENT(ImageScrollAnimation)
  public:
    SpriteCollection collection;
    engine::Image* image1 = nullptr;
    engine::Image* image2 = nullptr;
    engine::Image* image3 = nullptr;
    void Blend(float f) override;
    void VisitRefs(const engine::RefVisitor& v) override;

  private:
    float last_ = 0;
};

// Plays child animations over parts of its own range.
class GameAnimationMixer : public GameAnimation {
    LUDO_COMPONENT(GameAnimationMixer)
  public:
    struct Entry {
        std::string name;
        GameAnimation* animation = nullptr;
        engine::Vec2 range{0, 1};
        // The child's value for the mixer's `f`: f itself for an empty range, else the place of
        // f within the range, clamped to 0–1.
        float RelativeValue(float f) const;
    };
    std::vector<Entry> animations;
    void Blend(float f) override;
    void VisitRefs(const engine::RefVisitor& v) override;
};

namespace GameAnimationExt {
void PlayAll(const std::vector<GameAnimation*>& animations);
void StopAll(const std::vector<GameAnimation*>& animations);
}  // namespace GameAnimationExt
