/*
 * Random draws for the UI, all taken from one static generator, so each draw moves the sequence on
 * for later callers. Seed must come before the draws it is meant to make repeatable.
 */
#include "util/Rand.h"

#include <algorithm>
#include <chrono>

namespace Rand {

std::mt19937& Generator() {
    static std::mt19937 generator(
        static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return generator;
}

void Seed(std::uint32_t seed) { Generator().seed(seed); }

bool GetBool() { return GetInt(2) == 1; }

// The clamp means 0 still succeeds 1 time in 100, and 80 succeeds only half the time.
bool GetBool(int odds) { return GetInt(100) < std::clamp(odds, 1, 50); }

int GetInt(int max) { return GetInt(0, max); }

int GetInt(int min, int max) {
    if (max <= min) return min;
    // The distribution includes both ends, hence max - 1; the check above keeps its bounds in
    // order.
    return std::uniform_int_distribution<int>(min, max - 1)(Generator());
}

std::vector<int> GetIntArray(int length, int min, int max) {
    std::vector<int> out;
    for (int i = 0; i < length; ++i) out.push_back(GetInt(min, max));
    return out;
}

float GetFloat() { return static_cast<float>(GetDouble()); }

float GetFloat(float min, float max) {
    const float v = min + (max - min) * GetFloat();
    // Float rounding can land on max itself; keep the range half-open.
    return max > min && v >= max ? min : v;
}

double GetDouble() { return std::uniform_real_distribution<double>(0.0, 1.0)(Generator()); }

double GetDouble(double min, double max) { return min + (max - min) * GetDouble(); }

}  // namespace Rand
