#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "ui/tween/OwnedRoutine.h"

namespace engine {
class AudioSource;
class GameObject;
}  // namespace engine
class ClipPlayer;

// A sequencer: tracks of timed steps that run side by side — calls, showing and hiding objects,
// clips of a clip player and sounds. Each step waits its delay, then acts; a clip step also waits
// the clip's length. With `loop` the act starts again once its last track has ended.
//
//     act->functions.push_back({[] { ... }, 0.5f, nullptr});
//     act->objectStates.push_back({banner, true, 1.f});
//     act->animations.push_back({"pop", 0.2f});   // needs act->animationComp
//     act->StartAct();
class GameAct : public engine::Component {
    LUDO_COMPONENT(GameAct)
  public:
    struct FunctionStep {
        std::function<void()> function;
        float delay = 0;
        engine::GameObject* reqActiveGo = nullptr;  // when set, the call is made only while it is shown
    };
    struct ObjectStateStep {
        engine::GameObject* targetObject = nullptr;
        bool state = true;
        float delay = 0;
    };
    struct AnimationStep {
        std::string clip;  // the name of a clip of `animationComp`
        float delay = 0;
    };
    struct SoundStep {
        std::string audio;  // the clip
        float delay = 0;
        float volume = 1;
    };

    GameAct() = default;
    // A copy starts with no act running.
    GameAct(const GameAct& other);

    bool loop = false;
    bool startOnEnable = false;
    int partsRunning = 0;
    std::vector<FunctionStep> functions;
    std::vector<ObjectStateStep> objectStates;
    std::vector<AnimationStep> animations;
    ClipPlayer* animationComp = nullptr;
    std::vector<SoundStep> sounds;
    engine::AudioSource* audioSource = nullptr;

    // Starts every non-empty track (stopping a running act first); nothing while hidden.
    void StartAct();
    void StopAct();
    // Seconds the longest track takes (a clip step counts its delay and its clip's length).
    float getRunningTime() const;

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override { StopAct(); }

  private:
    engine::Routine RunFunctions();
    engine::Routine RunObjectStates();
    engine::Routine RunAnimations();
    engine::Routine RunSounds();
    void PartEnded();

    OwnedRoutine functionsRun_;
    OwnedRoutine statesRun_;
    OwnedRoutine animationsRun_;
    OwnedRoutine soundsRun_;
};
