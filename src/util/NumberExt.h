#pragma once

// Small numeric helpers for on-screen values.
namespace util {

// `value` cut (not rounded) after `maxDigits` decimals, as the number's shortest text shows it:
// TrimAfterDecimal(1.239, 2) is 1.23, TrimAfterDecimal(-1.239, 2) is -1.23.
double TrimAfterDecimal(double value, int maxDigits);

// a + (z - a) * f, f not clamped.
double Lerp(double a, double z, double f);
// `d` kept within [min, max]; min wins when min > max.
double Clamp(double d, double min, double max);
// Inclusive at both ends; false when min > max.
bool IsInBetween(int value, int min, int max);
bool IsInBetween(double value, double min, double max);
// `value` moved toward `target` by `step` (its size), never past it.
double ShiftTo(double value, double target, double step);

}  // namespace util

namespace NumberExtensions {
// Inclusive at both ends.
bool IsInBetween(float value, float min, float max);
}  // namespace NumberExtensions
