/*
 * Runs one sampled clip at a time as a per-frame routine; playing_ is set on start and cleared on
 * end or stop.
 */
#include "ui/anim/ClipPlayer.h"

#include <algorithm>

#include "platform/engine/Time.h"

const ClipPlayer::Clip* ClipPlayer::GetClip(std::string_view name) const {
    for (const Clip& clip : clips)
        if (clip.name == name) return &clip;
    return nullptr;
}

bool ClipPlayer::Play(std::string_view name) {
    const Clip* clip = GetClip(name);
    if (!clip) return false;
    playing_ = clip->name;
    // Run takes the clip by value, so editing clips during a run does not disturb it.
    run_.Start(*this, Run(*clip));
    return true;
}

void ClipPlayer::Stop() {
    run_.Stop(*this);
    playing_.clear();
}

engine::Routine ClipPlayer::Run(Clip clip) {
    float t = 0;
    if (clip.sample) clip.sample(0);
    while (t < clip.length) {
        co_await engine::NextFrame();
        // Capped at the length: at 0.39 of 0.4 seconds, a 0.02 step gives 0.4.
        t = std::min(clip.length, t + engine::Time().deltaTime);
        if (clip.sample) clip.sample(t);
    }
    playing_.clear();
}
