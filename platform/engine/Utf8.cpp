/*
 * Walks UTF-8 text one code point at a time. Decode does all the checking and answers 0 for a
 * malformed start; SequenceLength and Next turn that 0 into a step of one byte. The loops that
 * count, cut and split are built on these two, so they move forward on any input and agree on
 * where a code point begins. Nothing here allocates except Split, whose views point into the
 * caller's text.
 */
#include "platform/engine/Utf8.h"

namespace engine::utf8 {
namespace {

bool Continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Decodes the sequence at `i`: its length (0 when malformed) and its code point.
std::size_t Decode(std::string_view text, std::size_t i, char32_t* out) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
        *out = lead;
        return 1;
    }
    std::size_t length = 0;
    char32_t c = 0;
    char32_t lowest = 0;
    // Each branch keeps the lead's payload bits and the smallest code point that needs this
    // length. E2 82 AC starts with length 3, c = 2 and lowest 0x800, and ends as 0x20AC.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F, lowest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, lowest = 0x10000;
    } else {
        return 0;  // a continuation byte, an overlong two-byte lead (C0, C1) or F5..FF
    }
    // Subtracting from the size cannot wrap, as `i` is below it.
    if (length > text.size() - i) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if (!Continuation(b)) return 0;
        c = (c << 6) | (b & 0x3F);
    }
    // E0 80 80 gives 0, below 0x800, so it is overlong; ED A0 80 gives the surrogate 0xD800.
    if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    *out = c;
    return length;
}

}  // namespace

std::size_t SequenceLength(std::string_view text, std::size_t i) {
    char32_t c = 0;
    const std::size_t n = Decode(text, i, &c);
    return n == 0 ? 1 : n;
}

char32_t Next(std::string_view text, std::size_t& i) {
    char32_t c = 0;
    const std::size_t n = Decode(text, i, &c);
    i += n == 0 ? 1 : n;
    return n == 0 ? kReplacement : c;
}

std::size_t Length(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); i += SequenceLength(text, i)) ++count;
    return count;
}

std::size_t Utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) units += Next(text, i) > 0xFFFF ? 2 : 1;
    return units;
}

std::size_t PrefixBytes(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    for (; i < text.size() && count > 0; --count) i += SequenceLength(text, i);
    return i;
}

std::size_t PreviousStart(std::string_view text, std::size_t end) {
    if (end > text.size()) end = text.size();
    if (end == 0) return 0;
    // A well-formed sequence is at most four bytes; look back for one that ends exactly at `end`.
    for (std::size_t back = 2; back <= 4 && back <= end; ++back) {
        const std::size_t start = end - back;
        char32_t c = 0;
        // A shorter sequence would stop before `end` and a longer one would run past it, so only
        // an exact length counts.
        if (Decode(text, start, &c) == back) return start;
    }
    // What is left is an ASCII character or a malformed byte, each one byte long.
    return end - 1;
}

std::vector<std::string_view> Split(std::string_view text) {
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = SequenceLength(text, i);
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace engine::utf8
