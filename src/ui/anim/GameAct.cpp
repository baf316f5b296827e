/*
 * Runs up to four tracks of delayed steps side by side, each as its own routine. StartAct counts
 * the tracks that can run in partsRunning and then starts them; each track calls PartEnded when
 * its steps are done, and the last one to do so ends the act or loops it. StopAct cuts the
 * routines off before they report, so it resets the count itself.
 */
#include "ui/anim/GameAct.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/AudioSource.h"
#include "ui/anim/ClipPlayer.h"

GameAct::GameAct(const GameAct& other)
    : Component(other),
      loop(other.loop),
      startOnEnable(other.startOnEnable),
      functions(other.functions),
      objectStates(other.objectStates),
      animations(other.animations),
      animationComp(other.animationComp),
      sounds(other.sounds),
      audioSource(other.audioSource) {}

void GameAct::VisitRefs(const engine::RefVisitor& v) {
    for (FunctionStep& s : functions) v(s.reqActiveGo);
    for (ObjectStateStep& s : objectStates) v(s.targetObject);
    v(animationComp);
    v(audioSource);
}

void GameAct::OnEnable() {
    if (startOnEnable) StartAct();
}

void GameAct::StartAct() {
    // This comes before the visibility check, so a call on a hidden object still ends a running
    // act.
    if (partsRunning > 0) StopAct();
    if (!gameObject() || !gameObject()->activeInHierarchy()) return;
    // Counted before any track starts, so that a track that ends at once does not end the act.
    const bool runFunctions = !functions.empty();
    const bool runStates = !objectStates.empty();
    // A track without its player is logged and left out of the count, so the other tracks can
    // still finish the act.
    const bool runAnimations = !animations.empty() && animationComp;
    const bool runSounds = !sounds.empty() && audioSource;
    if (!animations.empty() && !animationComp) engine::Log::Error("Unassigned reference: Animation Component");
    if (!sounds.empty() && !audioSource) engine::Log::Error("Unassigned reference: Audio Source");
    partsRunning = static_cast<int>(runFunctions) + static_cast<int>(runStates) + static_cast<int>(runAnimations) +
                   static_cast<int>(runSounds);
    if (runFunctions) functionsRun_.Start(*this, RunFunctions());
    if (runStates) statesRun_.Start(*this, RunObjectStates());
    if (runAnimations) animationsRun_.Start(*this, RunAnimations());
    if (runSounds) soundsRun_.Start(*this, RunSounds());
}

void GameAct::StopAct() {
    if (partsRunning <= 0) return;
    functionsRun_.Stop(*this);
    statesRun_.Stop(*this);
    animationsRun_.Stop(*this);
    soundsRun_.Stop(*this);
    if (audioSource) audioSource->Stop();
    partsRunning = 0;
}

void GameAct::PartEnded() {
    // With three tracks the count goes 3, 2, 1, 0 and only the last call gets past this line. As
    // the count is then 0, a looping StartAct does not call StopAct on the track that is still
    // making this call.
    if (--partsRunning > 0) return;
    partsRunning = 0;
    // An act that takes no time would start again without end.
    if (loop && getRunningTime() > 0) StartAct();
}

engine::Routine GameAct::RunFunctions() {
    // A copy, because a called function may change the list while the loop walks it.
    const std::vector<FunctionStep> steps = functions;
    for (const FunctionStep& s : steps) {
        if (s.delay > 0) co_await engine::WaitForSeconds(s.delay);
        // Tested after the delay, so what counts is whether the object is shown when the call is
        // due; a skipped step has still used up its delay.
        if (s.reqActiveGo && !s.reqActiveGo->activeInHierarchy()) continue;
        if (s.function) s.function();
    }
    PartEnded();
}

engine::Routine GameAct::RunObjectStates() {
    for (std::size_t i = 0; i < objectStates.size(); ++i) {
        // The step is copied because the list may change during the wait, which would leave a
        // reference dangling.
        const ObjectStateStep s = objectStates[i];
        if (s.delay > 0) co_await engine::WaitForSeconds(s.delay);
        if (!s.targetObject) {
            engine::Log::Error("Unassigned reference: Target Object at " + std::to_string(i));
            continue;
        }
        s.targetObject->SetActive(s.state);
    }
    PartEnded();
}

engine::Routine GameAct::RunAnimations() {
    for (std::size_t i = 0; i < animations.size(); ++i) {
        const AnimationStep s = animations[i];
        if (s.delay > 0) co_await engine::WaitForSeconds(s.delay);
        // Looked up after the delay, so it finds the clips as they are now; a missing one is
        // logged and the track moves on.
        const ClipPlayer::Clip* clip = animationComp ? animationComp->GetClip(s.clip) : nullptr;
        if (!clip) {
            engine::Log::Error("Unassigned reference: Animation Clip at " + std::to_string(i));
            continue;
        }
        const float length = clip->length;
        animationComp->Play(s.clip);
        // Holds the next step until the clip is over: with a delay of 0.2 and a length of 0.4, the
        // next delay begins at 0.6 seconds.
        if (length > 0) co_await engine::WaitForSeconds(length);
    }
    PartEnded();
}

engine::Routine GameAct::RunSounds() {
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        const SoundStep s = sounds[i];
        if (s.delay > 0) co_await engine::WaitForSeconds(s.delay);
        if (s.audio.empty()) {
            engine::Log::Error("Unassigned reference: Audio Clip at " + std::to_string(i));
            continue;
        }
        if (audioSource) audioSource->PlayOneShot(s.audio, s.volume);
    }
    PartEnded();
}

// Adds up each track and returns the longest: function delays of 0.5 and 0.5 against one clip step
// of 0.2 + 0.4 give 1. Sounds count by delay alone, as their track does not wait for them to
// finish.
float GameAct::getRunningTime() const {
    float f = 0, o = 0, a = 0, s = 0;
    for (const FunctionStep& x : functions) f += x.delay;
    for (const ObjectStateStep& x : objectStates) o += x.delay;
    for (const AnimationStep& x : animations) {
        const ClipPlayer::Clip* clip = animationComp ? animationComp->GetClip(x.clip) : nullptr;
        a += x.delay + (clip ? clip->length : 0.f);
    }
    for (const SoundStep& x : sounds) s += x.delay;
    return std::max({0.f, f, o, a, s});
}
