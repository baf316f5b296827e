#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "ui/tween/OwnedRoutine.h"

// Plays named clips, one at a time. A clip is a length in seconds and a sampler that puts the animated
// properties where they are at a time within the clip; playing samples it every frame from 0 to the
// length (the last sample is exactly the length). Playing another clip replaces the one running.
//
//     player->clips.push_back({"pop", 0.4f, [badge](float t) { badge->SetLocalScale(Pop(t)); }});
//     player->Play("pop");
class ClipPlayer : public engine::Component {
    LUDO_COMPONENT(ClipPlayer)
  public:
    struct Clip {
        std::string name;
        float length = 0;  // seconds
        std::function<void(float seconds)> sample;
    };

    ClipPlayer() = default;
    // A copy has the same clips and plays none.
    ClipPlayer(const ClipPlayer& other) : Component(other), clips(other.clips) {}

    std::vector<Clip> clips;

    // The clip of that name; null when there is none.
    const Clip* GetClip(std::string_view name) const;
    // Plays the clip from its start; false (and nothing plays) when there is no clip of that name.
    bool Play(std::string_view name);
    void Stop();
    // The name of the clip playing; empty when none is.
    const std::string& playing() const { return playing_; }

  protected:
    void OnDisable() override { Stop(); }

  private:
    engine::Routine Run(Clip clip);

    OwnedRoutine run_;
    std::string playing_;
};
