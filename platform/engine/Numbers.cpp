/*
 * Turns text into a double in two stages: a scan of its shape, then conversion by std::from_chars
 * or, where the library lacks it, by a stream. Scanning first refuses what a stream would
 * tolerate, such as leading spaces or a plus sign.
 */
#include "platform/engine/Numbers.h"

#include <cmath>
#include <locale>
#include <sstream>
#include <string>
#include <version>

#if defined(__cpp_lib_to_chars)
#include <charconv>
// Where this stays undefined, the #if in ParseDecimal reads it as 0 and picks the stream.
#define LUDO_FROM_CHARS_DOUBLE 1
#endif

namespace engine {
namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }

// The shape std::from_chars accepts in its general format.
bool DecimalShape(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && s[i] == '-') ++i;
    // Counts digits on both sides of the point, so "5." and ".5" pass but "." and "-" do not.
    std::size_t digits = 0;
    for (; i < s.size() && Digit(s[i]); ++i) ++digits;
    if (i < s.size() && s[i] == '.') {
        for (++i; i < s.size() && Digit(s[i]); ++i) ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exponent = 0;
        for (; i < s.size() && Digit(s[i]); ++i) ++exponent;
        // Refuses an exponent without digits, such as "1e" or "1e+".
        if (exponent == 0) return false;
    }
    return i == s.size();
}

}  // namespace

bool ParseDecimal(std::string_view text, double* out) {
    if (!DecimalShape(text)) return false;
    double value = 0;
#if LUDO_FROM_CHARS_DOUBLE
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    // Values too large for a double, such as "1e999", fail here.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
#else
    // Standard libraries without from_chars for doubles (libc++ before 17): a stream in the
    // classic locale reads the same shape.
    std::istringstream in{std::string(text)};
    in.imbue(std::locale::classic());
    in >> value;
    if (in.fail()) return false;
#endif
    if (!std::isfinite(value)) return false;
    *out = value;
    return true;
}

}  // namespace engine
