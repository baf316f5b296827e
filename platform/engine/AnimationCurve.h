#pragma once

#include <vector>

namespace engine {

// One key of an AnimationCurve: the value at a time and the slopes on either side of it
// (value units per time unit). An infinite tangent makes the segment on that side a step.
struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

// A curve through keys sorted by time, evaluated segment by segment as a cubic Hermite spline.
// Before the first key it holds the first value, after the last key the last value.
class AnimationCurve {
  public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // The straight line through (timeStart, valueStart) and (timeEnd, valueEnd).
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // Flat tangents at both ends: 3s^2 - 2s^3 between the keys.
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

    // The value at `time`; 0 for a curve without keys.
    float Evaluate(float time) const;

    // Inserts a key in time order; returns its index.
    int AddKey(Keyframe key);
    int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0, 0}); }
    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }

  private:
    std::vector<Keyframe> keys_;
};

}  // namespace engine
