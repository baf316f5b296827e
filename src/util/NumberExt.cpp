/*
 * Turns values into what a screen can show or animate: decimals cut, values interpolated, clamped,
 * range-tested or stepped toward a goal. The functions keep no state and do not call one another;
 * only the trimming goes through text and back.
 */
#include "util/NumberExt.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "platform/engine/Numbers.h"

namespace util {

double TrimAfterDecimal(double value, int maxDigits) {
    if (!std::isfinite(value)) return value;
    if (maxDigits < 0) maxDigits = 0;
    // Cutting the decimal text rather than value * 10^n avoids 1.23 becoming 1.22 through 122.999….
    char buffer[1100];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, written.ptr);
    const std::size_t dot = text.find('.');
    if (dot == std::string::npos) return value;
    // For 1.239 and two digits the dot is at index 1, so 1 + 1 + 2 = 4 characters stay, "1.23".
    // The min keeps a shorter text such as "1.5" whole, because resize would otherwise pad it with
    // null characters.
    text.resize(maxDigits == 0 ? dot : std::min(text.size(), dot + 1 + static_cast<std::size_t>(maxDigits)));
    double out = value;
    engine::ParseDecimal(text, &out);
    return out;
}

double Lerp(double a, double z, double f) { return a + (z - a) * f; }

double Clamp(double d, double min, double max) {
    if (d < min) return min;
    if (d > max) return max;
    return d;
}

bool IsInBetween(int value, int min, int max) { return min <= max && value >= min && value <= max; }

bool IsInBetween(double value, double min, double max) { return min <= max && value >= min && value <= max; }

double ShiftTo(double value, double target, double step) {
    step = std::fabs(step);
    if (value < target) return value + step > target ? target : value + step;
    if (value > target) return value - step < target ? target : value - step;
    return value;
}

}  // namespace util

namespace NumberExtensions {
bool IsInBetween(float value, float min, float max) { return value >= min && value <= max; }
}  // namespace NumberExtensions
