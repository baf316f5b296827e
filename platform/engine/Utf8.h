#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// UTF-8 text, the one place that decodes it. Every function takes any bytes: a byte that does not
// start a well-formed sequence (shortest form, no surrogates, at most U+10FFFF) counts as one code
// point of its own, U+FFFD, so that no text can make a count, a cut or a loop go wrong.
namespace engine::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// The bytes of the code point starting at byte `i` (1..4; 1 for a byte that starts no well-formed
// sequence). `i` must be below text.size().
std::size_t SequenceLength(std::string_view text, std::size_t i);

// The code point starting at byte `i`, moving `i` past it; kReplacement for a malformed byte.
char32_t Next(std::string_view text, std::size_t& i);

// The number of code points.
std::size_t Length(std::string_view text);

// The number of UTF-16 code units (code points above U+FFFF take two), as text fields count them.
std::size_t Utf16Length(std::string_view text);

// The byte length of the first `count` code points (the whole text when it has fewer).
std::size_t PrefixBytes(std::string_view text, std::size_t count);

// The start of the last code point that ends at or before byte `end` (0 when end is 0).
std::size_t PreviousStart(std::string_view text, std::size_t end);

// The code points as views into the text.
std::vector<std::string_view> Split(std::string_view text);

// The first `count` code points.
inline std::string Truncate(std::string_view text, std::size_t count) {
    return std::string(text.substr(0, PrefixBytes(text, count)));
}

}  // namespace engine::utf8
