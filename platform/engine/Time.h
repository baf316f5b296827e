#pragma once

#include <cstdint>

namespace engine {

// The frame clock, sampled once at the start of each frame. Game time is scaled by
// `timeScale` and each frame's step is capped at `maximumDeltaTime`; real time is neither.
struct TimeState {
    double time = 0;              // game time since start, seconds
    double unscaledTime = 0;      // real time since start as the frames saw it, seconds
    float deltaTime = 0;          // game time of this frame
    float unscaledDeltaTime = 0;  // real time of this frame
    float timeScale = 1;
    float maximumDeltaTime = 1.f / 3;
    std::uint64_t frameCount = 0;
};

// The clock of the running engine (a default one when none runs).
TimeState& Time();

}  // namespace engine
