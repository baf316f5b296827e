#pragma once

#include <cstdint>
#include <random>
#include <vector>

// One shared pseudo-random generator for the UI (never for anything the server decides),
// seeded from the clock on first use.
namespace Rand {

std::mt19937& Generator();
// Restarts the sequence from `seed` (repeatable runs).
void Seed(std::uint32_t seed);

// A fair coin.
bool GetBool();
// True when a draw in 0..99 is below `odds`, which is kept within 1..50.
bool GetBool(int odds);
// In [0, max); 0 when max <= 0.
int GetInt(int max);
// In [min, max); min when max <= min.
int GetInt(int min, int max);
std::vector<int> GetIntArray(int length, int min, int max);
// In [0, 1) and in [min, max).
float GetFloat();
float GetFloat(float min, float max);
double GetDouble();
double GetDouble(double min, double max);

// A uniformly chosen element; a default value for an empty list.
template <class T>
T GetFromArray(const std::vector<T>& items) {
    if (items.empty()) return T{};
    return items[static_cast<std::size_t>(GetInt(static_cast<int>(items.size())))];
}

}  // namespace Rand

struct FloatRange {
    float min = 0;
    float max = 1;
    // Uniform in [min, max).
    float randomValue() const { return Rand::GetFloat(min, max); }
};

struct IntRange {
    int min = 0;
    int max = 1;
    // Uniform in [min, max): max itself never comes.
    int randomValue() const { return Rand::GetInt(min, max); }
};
