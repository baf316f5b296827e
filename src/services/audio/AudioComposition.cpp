/*
 * Plays a list of clips in order on one AudioSource, fading the volume at the start and end. Play
 * runs Sequence and FadeIn side by side; on the final play of a composition that does not loop,
 * Sequence starts FadeOut, which stops the source. Stop replaces them with an immediate FadeOut.
 * Play and Stop do nothing until a source is set, which OnEnable looks up if needed.
 */
#include "services/audio/AudioComposition.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/audio/AudioClips.h"
#include "platform/engine/ui/AudioSource.h"

namespace {
double ClipLength(const std::string& clip) { return engine::AudioClips::Instance().Length(clip); }
}  // namespace

double AudioComposition::TotalLength() const {
    double total = 0;
    for (const Part& p : parts) {
        if (!p.loop) {
            total += ClipLength(p.clip);
        } else if (p.limitLoopIterations == 0) {
            return kEndlessLength;
        } else {
            // A 2 s part played once and a 3 s part looped 4 times total 14 s. A negative limit
            // counts as zero, matching Sequence, which skips such parts.
            total += ClipLength(p.clip) * std::max(0, p.limitLoopIterations);
        }
    }
    return total;
}

void AudioComposition::OnEnable() {
    if (!audioComp) audioComp = GetComponent<engine::AudioSource>();
    const auto total = static_cast<float>(TotalLength());
    fadeInTime = std::clamp(fadeInTime, 0.f, total);
    fadeOutTime = std::clamp(fadeOutTime, 0.f, total);
    if (playOnEnable) Play();
}

void AudioComposition::Play() {
    if (parts.empty() || !audioComp) return;
    audioComp->playOnAwake = false;
    audioComp->loop = false;
    // Routines of an earlier Play or Stop would otherwise go on changing the same source's volume
    // and clip.
    StopAllCoroutines();
    StartCoroutine(Sequence());
    StartCoroutine(FadeIn());
}

void AudioComposition::Stop() {
    if (!audioComp) return;
    StopAllCoroutines();
    StartCoroutine(FadeOut(0));
}

engine::Routine AudioComposition::Sequence() {
    do {
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const Part part = parts[i];
            if (part.loop && part.limitLoopIterations < 0) continue;
            const bool endless = part.loop && part.limitLoopIterations == 0;
            const int plays = part.loop ? part.limitLoopIterations : 1;
            const double length = ClipLength(part.clip);
            // An endless part never leaves this loop, so the parts after it are not reached.
            for (int k = 0; endless || k < plays; ++k) {
                audioComp->volume = part.volume;
                audioComp->clip = part.clip;
                audioComp->Play();
                const bool lastPlay = i + 1 == parts.size() && !endless && k + 1 == plays;
                if (lastPlay && !loop) {
                    // A 10 s clip with a 3 s fade waits 7 s; a fade longer than the clip starts at
                    // once.
                    const auto delay = static_cast<float>(std::clamp(length - fadeOutTime, 0.0, length));
                    StartCoroutine(FadeOut(delay));
                }
                co_await engine::WaitForSeconds(length);
            }
        }
    } while (loop);
}

engine::Routine AudioComposition::FadeIn() {
    const float target = parts.front().volume;
    audioComp->Play();
    const int steps = static_cast<int>(fadeInTime * 30);
    for (int step = 0; step < steps; ++step) {
        audioComp->volume = static_cast<float>(step) / steps * target;
        co_await engine::WaitForSeconds(kFadeStep);
    }
    audioComp->volume = target;
}

engine::Routine AudioComposition::FadeOut(float delay) {
    if (delay != 0) co_await engine::WaitForSeconds(delay);
    const float start = audioComp->volume;
    // A fade of 0.5 s takes 15 steps. Below 1/30 s there are none, and the sound is cut directly.
    const int steps = static_cast<int>(fadeOutTime * 30);
    for (int step = 1; step <= steps; ++step) {
        co_await engine::WaitForSeconds(kFadeStep);
        audioComp->volume = start * (1 - static_cast<float>(step) / steps);
    }
    audioComp->volume = 0;
    audioComp->Stop();
}
