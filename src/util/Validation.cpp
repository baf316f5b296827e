/*
 * Answers yes-or-no questions about typed text in two ways: the address checks count
 * regular-expression matches, and the character checks stop at the first byte that fits.
 * IsStrongPassword is built from the smaller checks.
 */
#include "util/Validation.h"

#include <iterator>
#include <regex>
#include <string>

#include "platform/engine/Utf8.h"

namespace Validation {
namespace {

std::ptrdiff_t CountMatches(std::string_view text, const std::regex& pattern) {
    // The iterators point into this copy, so it has to live until the count is done.
    const std::string s(text);
    return std::distance(std::sregex_iterator(s.begin(), s.end(), pattern), std::sregex_iterator());
}

const std::regex& SimpleEmail() {
    static const std::regex pattern(R"(\w+@\w{2,}\.\w{2,})");
    return pattern;
}

const std::regex& FullEmail() {
    static const std::regex pattern(
        R"(^(([\w-]+\.)+[\w-]+|([a-zA-Z]{1}|[\w-]{2,}))@)"
        R"(((([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])\.([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])\.)"
        R"(([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])\.([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])){1}|)"
        R"(([a-zA-Z]+[\w-]+\.)+[a-zA-Z]{2,4})$)");
    return pattern;
}

int CharacterCount(std::string_view text) { return static_cast<int>(engine::utf8::Length(text)); }

// Empty text gives false, and so do the checks built on this.
template <class Pred>
bool Any(std::string_view text, Pred pred) {
    for (char c : text)
        if (pred(c)) return true;
    return false;
}

}  // namespace

bool IsEmail(std::string_view text) { return CountMatches(text, SimpleEmail()) == 1; }

bool IsValidEmail(std::string_view text) { return CountMatches(text, FullEmail()) == 1; }

bool IsStrongPassword(std::string_view text) {
    // "Abcdef12" passes: 8 characters, no blank, an "A", lower-case letters and digits.
    return !HasEmptyChars(text) && HasLengthBetween(text, 8, 15) && HasUpperCaseAlphabet(text) &&
           HasLowerCaseAlphabet(text) && HasNumber(text);
}

bool HasSpecialChar(std::string_view text) {
    return Any(text, [](char c) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
        // Bytes of non-ASCII characters end up here too, so "é" counts as special, as does "_".
        return !alnum && !space;
    });
}

bool HasUpperCaseAlphabet(std::string_view text) {
    return Any(text, [](char c) { return c >= 'A' && c <= 'Z'; });
}

bool HasLowerCaseAlphabet(std::string_view text) {
    return Any(text, [](char c) { return c >= 'a' && c <= 'z'; });
}

bool HasNumber(std::string_view text) {
    return Any(text, [](char c) { return c >= '0' && c <= '9'; });
}

bool HasEmptyChars(std::string_view text) {
    return Any(text, [](char c) { return c == ' ' || c == '\n' || c == '\f' || c == '\b'; });
}

bool HasLengthBetween(std::string_view text, int min, int max) {
    const int n = CharacterCount(text);
    return n >= min && n <= max;
}

bool IsNullOrEmpty(std::string_view text) { return text.empty(); }

bool IsNotEmpty(std::string_view text) { return !text.empty(); }

}  // namespace Validation
