/*
 * Evaluates a colour ramp from two independent key lists. SetKeys sorts them by time, Locate
 * relies on that order, and Evaluate calls it once for colour and once for alpha.
 */
#include "platform/engine/Gradient.h"

#include <algorithm>

namespace engine {
namespace {

// Index of the last key at or before `time` and the blend factor towards the next one.
template <class Key>
std::pair<std::size_t, float> Locate(const std::vector<Key>& keys, float time, Gradient::Mode mode) {
    // Needs at least one key, which Evaluate checks before calling.
    if (time <= keys.front().time) return {0, 0.f};
    if (time >= keys.back().time) return {keys.size() - 1, 0.f};
    std::size_t i = 0;
    while (i + 1 < keys.size() && keys[i + 1].time <= time) ++i;
    if (i + 1 >= keys.size() || mode == Gradient::Mode::Fixed) return {i, 0.f};
    const float span = keys[i + 1].time - keys[i].time;
    // Keys at 0.2 and 0.6 with time 0.3 give a factor of 0.1 / 0.4 = 0.25.
    return {i, span > 0 ? (time - keys[i].time) / span : 0.f};
}

}  // namespace

Gradient::Gradient(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) {
    SetKeys(std::move(colors), std::move(alphas));
}

Gradient Gradient::Between(Color from, Color to) { return Gradient({{from, 0}, {to, 1}}, {{from.a, 0}, {to.a, 1}}); }

void Gradient::SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) {
    auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
    // Stable, so keys with equal times keep the caller's order; inside the ramp such a pair makes
    // a hard step to the later one.
    std::stable_sort(colors.begin(), colors.end(), byTime);
    std::stable_sort(alphas.begin(), alphas.end(), byTime);
    colorKeys_ = std::move(colors);
    alphaKeys_ = std::move(alphas);
}

Color Gradient::Evaluate(float time) const {
    Color out = Color::White();
    if (!colorKeys_.empty()) {
        const auto [i, f] = Locate(colorKeys_, time, mode);
        Color c = colorKeys_[i].color;
        // A factor above 0 implies that key i + 1 exists; at the ends and in Fixed mode it is 0.
        if (f > 0) c = Color::Lerp(c, colorKeys_[i + 1].color, f);
        out.r = c.r;
        out.g = c.g;
        out.b = c.b;
    }
    if (!alphaKeys_.empty()) {
        const auto [i, f] = Locate(alphaKeys_, time, mode);
        float a = alphaKeys_[i].alpha;
        if (f > 0) a = Lerp(a, alphaKeys_[i + 1].alpha, f);
        out.a = a;
    }
    return out;
}

}  // namespace engine
