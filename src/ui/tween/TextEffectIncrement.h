#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/ui/AudioSource.h"
#include "platform/engine/ui/Text.h"
#include "ui/tween/OwnedRoutine.h"

// Counts a number up (or down) in a label in game time: whole numbers while it runs, then the
// target in its plain form ("10.5"), each after `prefix`. With a sound source it loops
// `loopSound` while counting and plays `endSound` once at the end.
class TextEffectIncrement : public engine::Component {
    LUDO_COMPONENT(TextEffectIncrement)
  public:
    engine::Text* textComp = nullptr;
    float defDuration = 1;  // seconds, used when a duration of 0 is given
    std::string prefix;
    bool beginOnEnable = false;
    engine::AudioSource* audio = nullptr;
    std::string loopSound;  // clip names; empty: none
    std::string endSound;
    float currDuration = 1;  // seconds of the next run

    // Stores the values of the next run; a duration of 0 means defDuration.
    void Set(float from, float to, float duration);
    // (Re)starts with the stored values.
    void Begin();
    void Begin(float from, float to, float duration);
    void Stop();

    // The texts the effect writes: "0" format (rounded, no decimals) and the plain form.
    static std::string WholeText(float value);
    static std::string PlainText(float value);

    void VisitRefs(const engine::RefVisitor& visit) override;

  protected:
    void OnEnable() override;
    void OnDisable() override { Stop(); }

  private:
    engine::Routine Run();
    void Show(const std::string& number) const;

    float from_ = 0;
    float to_ = 0;
    OwnedRoutine cr_;
    bool loopPlaying_ = false;
};
