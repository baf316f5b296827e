#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {
class AudioSource;
}

// Plays a sequence of clips on its own sound source, with a fade-in at the start and a fade-out
// at the end; parts may repeat, and the whole composition may loop.
class AudioComposition : public engine::Component {
    LUDO_COMPONENT(AudioComposition)
  public:
    struct Part {
        std::string clip;
        float volume = 1;
        bool loop = false;
        // Plays of a looping part: 0 without end, negative none.
        int limitLoopIterations = 0;
    };

    // A looping part without a limit makes the composition this long (seconds).
    static constexpr double kEndlessLength = 9999;
    // Volume steps of the fades are this far apart (seconds).
    static constexpr float kFadeStep = 0.03f;

    std::vector<Part> parts;
    float fadeInTime = 0;   // seconds
    float fadeOutTime = 0;  // seconds
    bool playOnEnable = false;
    bool loop = false;
    engine::AudioSource* audioComp = nullptr;  // found on the same object when not set

    // The sum of the parts' lengths (a looping part counted for each of its plays).
    double TotalLength() const;
    // Starts from the first part (nothing without parts or a source).
    void Play();
    // Fades out now and stops.
    void Stop();

    void VisitRefs(const engine::RefVisitor& v) override { v(audioComp); }

  protected:
    void OnEnable() override;

  private:
    engine::Routine Sequence();
    engine::Routine FadeIn();
    engine::Routine FadeOut(float delay);
};
