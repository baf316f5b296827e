#pragma once

#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/ui/Event.h"

// The base of the animations a Panel plays when it opens and closes. A kind overrides StartAnim
// (which replaces a running run), StopAnim and ResetAnim, raises onStart when a run begins and
// onEnd when it completes (a stopped run raises nothing).
class AnimationBase : public engine::Component {
  public:
    bool startOnEnable = false;
    bool loop = false;
    engine::Event<> onStart;
    engine::Event<> onEnd;

    // Seconds one run takes; 0 unless the kind says otherwise.
    virtual float Duration() const { return 0; }
    virtual void StartAnim() {}
    virtual void StopAnim() {}
    virtual void ResetAnim() {}

    // Listeners of onStart and onEnd; the ids remove them again.
    int AddCallbackOnStart(std::function<void()> callback) { return onStart.AddListener(std::move(callback)); }
    void RemoveCallbackFromStart(int id) { onStart.RemoveListener(id); }
    int AddCallbackOnEnd(std::function<void()> callback) { return onEnd.AddListener(std::move(callback)); }
    void RemoveCallbackFromEnd(int id) { onEnd.RemoveListener(id); }

  protected:
    void OnEnable() override {
        if (startOnEnable) StartAnim();
    }
};
