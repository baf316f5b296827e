#pragma once

#include <vector>

#include "platform/engine/ui/Graphic.h"

namespace engine {

// A small burst of coloured sparks flying out of the object's centre and fading.
class ParticleSystem : public Graphic {
    LUDO_COMPONENT(ParticleSystem)
  public:
    ParticleSystem() { raycastTarget = false; }
    float duration = 1;  // seconds a burst lasts
    int count = 24;      // sparks per burst
    float speed = 220;   // layout units per second
    float size = 10;
    bool loop = false;
    bool playOnAwake = false;

    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    void Draw(DrawList& list, const DrawContext& ctx) const override;

  protected:
    void OnEnable() override;
    void Update() override;

  private:
    bool playing_ = false;
    float elapsed_ = 0;
    unsigned seed_ = 1;
};

}  // namespace engine
