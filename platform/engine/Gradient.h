#pragma once

#include <vector>

#include "platform/engine/Math.h"

namespace engine {

struct GradientColorKey {
    Color color;  // its alpha is ignored: alpha comes from the alpha keys
    float time = 0;
};

struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;
};

// Colours along 0..1: red, green and blue from the colour keys, alpha from the alpha keys,
// each blended linearly between the keys around a time (or held at the key before it in
// `Fixed` mode) and held at the first or last key outside them.
class Gradient {
  public:
    enum class Mode { Blend, Fixed };

    Gradient() = default;
    Gradient(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas);
    // Two keys: `from` at 0 and `to` at 1, alpha included.
    static Gradient Between(Color from, Color to);

    // The colour at `time`; white without colour keys, opaque without alpha keys.
    Color Evaluate(float time) const;
    // Replaces both key lists (each is sorted by time).
    void SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas);
    const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }

    Mode mode = Mode::Blend;

  private:
    std::vector<GradientColorKey> colorKeys_;
    std::vector<GradientAlphaKey> alphaKeys_;
};

}  // namespace engine
