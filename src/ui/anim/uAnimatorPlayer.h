#pragma once

#include <functional>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Event.h"
#include "ui/anim/uAnimatorExt.h"

// Runs its animator's value from a start to 1 over `duration` seconds of game time (times
// `speed`), through `curve`.
//
//     player->duration = 0.3f;
//     player->Restart([] { ... });   // from 0; the callback runs at the end
class uAnimatorPlayer : public uAnimatorExt {
    LUDO_COMPONENT(uAnimatorPlayer)
  public:
    uAnimatorPlayer() = default;
    // A copy starts without a running tween of its own.
    uAnimatorPlayer(const uAnimatorPlayer& other);

    float duration = 1;
    float speed = 1;
    float startVal = 0;  // where it starts when it starts by itself
    engine::AnimationCurve curve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    bool startOnEnable = false;
    bool loop = false;
    float initialDelay = 0;            // seconds before the first step
    engine::Event<> OnStart;           // after the initial delay
    engine::Event<> OnEnd;             // when the value reaches 1
    std::function<void()> OnComplete;  // set by Restart(callback); at the end of a run that does not loop
    float timeElapsed = 0;
    engine::RoutineHandle cr;  // the running tween, or none

    // Plays from 0 / from `start`: stops the running tween, sets the elapsed time and the value
    // to the start and resumes.
    void Play() { Play(0); }
    void Play(float start);
    // Stops the tween, keeping the elapsed time.
    void Pause();
    // Starts the tween unless one is running.
    void Resume();
    void Restart() { Play(); }
    // Stores the callback, then plays from 0.
    void Restart(std::function<void()> onComplete);
    // Stops the tween and sets the elapsed time to the duration.
    void Stop();
    // Stops the tween; elapsed time and value 0.
    void Reset();
    bool isPlaying() const;

  protected:
    void OnEnable() override;
    // The tween ends with the component.
    void OnDisable() override { StopTween(); }

  private:
    engine::Routine Tween();
    void StopTween();
};
