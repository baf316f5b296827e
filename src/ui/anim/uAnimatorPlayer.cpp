/*
 * Runs an animator's value forward in a coroutine, one step per frame. Play sets the elapsed time
 * and the value, then Resume starts Tween, which ends when the animator's value reaches 1. The
 * handle cr marks the current run, so the other methods stop a run through it before changing the
 * time.
 */
#include "ui/anim/uAnimatorPlayer.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"

// The handle cr, OnStart and OnEnd are left out, so a copy has neither a run nor listeners.
uAnimatorPlayer::uAnimatorPlayer(const uAnimatorPlayer& other)
    : uAnimatorExt(other),
      duration(other.duration),
      speed(other.speed),
      startVal(other.startVal),
      curve(other.curve),
      startOnEnable(other.startOnEnable),
      loop(other.loop),
      initialDelay(other.initialDelay),
      OnComplete(other.OnComplete),
      timeElapsed(other.timeElapsed) {}

void uAnimatorPlayer::OnEnable() {
    if (!startOnEnable) return;
    if (startVal > 0)
        Play(startVal);
    else
        Play();
}

void uAnimatorPlayer::StopTween() {
    if (cr) StopCoroutine(cr);
    cr = {};
}

bool uAnimatorPlayer::isPlaying() const {
    auto* engine = engine::Engine::Current();
    return cr && engine && engine->scheduler().IsRunning(cr);
}

void uAnimatorPlayer::Play(float start) {
    StopTween();
    // With duration 2 and start 0.25 the run begins at 0.5 seconds. The value must be set before
    // Resume, because Tween ends as soon as it reads 1 or more.
    timeElapsed = duration * start;
    if (uAnimator* a = anim()) a->SetValue(start);
    Resume();
}

void uAnimatorPlayer::Pause() { StopTween(); }

void uAnimatorPlayer::Resume() {
    if (isPlaying()) return;
    cr = StartCoroutine(Tween());
}

void uAnimatorPlayer::Restart(std::function<void()> onComplete) {
    OnComplete = std::move(onComplete);
    Play();
}

void uAnimatorPlayer::Stop() {
    StopTween();
    timeElapsed = duration;
}

void uAnimatorPlayer::Reset() {
    StopTween();
    timeElapsed = 0;
    if (uAnimator* a = anim()) a->SetValue(0);
}

engine::Routine uAnimatorPlayer::Tween() {
    if (initialDelay > 0) co_await engine::WaitForSeconds(initialDelay);
    OnStart.Invoke();
    while (true) {
        uAnimator* a = anim();
        if (!a) co_return;
        if (a->value() >= 1) break;
        co_await engine::NextFrame();
        // Looked up again, since the animator may have changed during the wait.
        a = anim();
        if (!a) co_return;
        timeElapsed += engine::Time().deltaTime * speed;
        a->SetValue(curve.Evaluate(duration > 0 ? timeElapsed / duration : 1.f));
    }
    OnEnd.Invoke();
    if (uAnimator* a = anim()) a->SetValue(1);
    if (!loop) {
        // Cleared before the callback, so a Restart made there does not stop the run that is
        // calling it.
        cr = {};
        if (OnComplete) OnComplete();
        co_return;
    }
    Play();  // replaces this run; it ends at once below
}
