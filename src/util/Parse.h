#pragma once

#include <string>
#include <string_view>
#include <vector>

// Tolerant parsing of numbers and lists that come as text (from the server, from the store).
namespace util {

// The number in `text` (white space around it allowed), or `fallback` when it is not one or is
// out of range. Integers take an optional sign and digits; real numbers also take "," group
// separators, a "." and an exponent.
int ParseToInt(std::string_view text, int fallback = 0);
double ParseToDouble(std::string_view text, double fallback = 0);
float ParseToFloat(std::string_view text, float fallback = 0);

// The parts between the separators; an empty text is one empty part, an empty separator leaves
// the text whole.
std::vector<std::string> SplitToStringArray(std::string_view text, std::string_view separator);
// Split at ","; a part is true when it is "true" in any case.
std::vector<bool> SplitToBoolArray(std::string_view text);
// Split at ","; a part that is not a number gives 0.
std::vector<int> SplitToIntArray(std::string_view text);
std::vector<double> SplitToDoubleArray(std::string_view text);

}  // namespace util

namespace StringExtensions {
// The number in `text`, 0 when it is not one.
double Parse(std::string_view text);
}  // namespace StringExtensions
