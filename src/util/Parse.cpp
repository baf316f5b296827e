/*
 * Turns text into numbers and lists without throwing on bad input. Real numbers pass through
 * ReadReal, which checks the grammar and builds a clean copy for the engine's parser, while
 * integers go straight to from_chars. The list functions first split the text, then convert each
 * part on its own, so one bad part becomes 0 or false and the others keep their positions.
 */
#include "util/Parse.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/engine/Numbers.h"

namespace util {
namespace {

// Narrows the view without copying, so the result points into the caller's text and lives no
// longer than it.
std::string_view Trim(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// A real number with an optional sign, "," separators among the whole digits, decimals and an
// exponent; false for anything else.
bool ReadReal(std::string_view text, double* out) {
    std::string_view s = Trim(text);
    std::string clean;
    clean.reserve(s.size());
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') clean += '-';
        ++i;
    }
    bool digits = false;
    // A comma counts only after a digit, so ",5" is refused. The distance between commas is not
    // checked: "1,234" and "12,34" both give 1234.
    for (; i < s.size() && ((s[i] >= '0' && s[i] <= '9') || (s[i] == ',' && digits)); ++i) {
        if (s[i] == ',') continue;
        clean += s[i];
        digits = true;
    }
    if (i < s.size() && s[i] == '.') {
        clean += s[i++];
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
            clean += s[i];
            digits = true;
        }
    }
    // A sign or a dot alone ends here, while ".5" and "5." each have a digit and pass.
    if (!digits) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        clean += s[i++];
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) clean += s[i++];
        bool expDigits = false;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
            clean += s[i];
            expDigits = true;
        }
        if (!expDigits) return false;
    }
    if (i != s.size()) return false;
    return engine::ParseDecimal(clean, out);
}

}  // namespace

int ParseToInt(std::string_view text, int fallback) {
    std::string_view s = Trim(text);
    const bool plus = !s.empty() && s.front() == '+';
    if (plus) s.remove_prefix(1);
    // from_chars accepts "-" but not "+", so the plus was removed above; a second sign, as in
    // "+-5", must still be refused here.
    if (s.empty() || s.front() == '+' || (plus && s.front() == '-')) return fallback;
    int value = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
    // Both tests are needed: ec reports overflow or no digits, and ptr shows unread text, as in
    // "12.5", where reading stops at the dot and the fallback is returned.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return fallback;
    return value;
}

double ParseToDouble(std::string_view text, double fallback) {
    double value = 0;
    return ReadReal(text, &value) ? value : fallback;
}

float ParseToFloat(std::string_view text, float fallback) {
    double value = 0;
    // The range is tested before the cast, since converting a double beyond float's range, such as
    // 1e39, is undefined.
    if (!ReadReal(text, &value) || std::fabs(value) > std::numeric_limits<float>::max()) return fallback;
    return static_cast<float>(value);
}

std::vector<std::string> SplitToStringArray(std::string_view text, std::string_view separator) {
    std::vector<std::string> parts;
    if (separator.empty()) {
        parts.emplace_back(text);
        return parts;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        // Adjacent separators yield an empty part: "a,,b" gives "a", "" and "b".
        parts.emplace_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

std::vector<bool> SplitToBoolArray(std::string_view text) {
    std::vector<bool> out;
    for (const std::string& part : SplitToStringArray(text, ",")) {
        bool on = part.size() == 4;
        // Setting bit 0x20 lowers an ASCII capital, so "TRUE" matches. Parts are not trimmed: "
        // true" has five characters and is false.
        for (std::size_t i = 0; on && i < 4; ++i) on = (part[i] | 0x20) == "true"[i];
        out.push_back(on);
    }
    return out;
}

std::vector<int> SplitToIntArray(std::string_view text) {
    std::vector<int> out;
    for (const std::string& part : SplitToStringArray(text, ",")) out.push_back(ParseToInt(part, 0));
    return out;
}

std::vector<double> SplitToDoubleArray(std::string_view text) {
    std::vector<double> out;
    for (const std::string& part : SplitToStringArray(text, ",")) out.push_back(ParseToDouble(part, 0));
    return out;
}

}  // namespace util

namespace StringExtensions {
double Parse(std::string_view text) { return util::ParseToDouble(text, 0); }
}  // namespace StringExtensions
