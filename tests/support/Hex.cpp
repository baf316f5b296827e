/*
 * Converts bytes to hex text and back. FromHex takes both letter cases, while ToHex writes lower
 * case, so a round trip turns "0A FF" into "0aff".
 */
#include "tests/support/Hex.h"

#include <cstdio>
#include <cstdlib>

namespace gs::test {

namespace {

int Digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

std::string ToHex(std::span<const uint8_t> bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
    }
    return out;
}

// high holds the first digit of a pair, or -1 between pairs. Spaces are skipped anywhere, even
// inside a pair: "a b" gives the one byte 0xAB. Empty text gives no bytes.
std::vector<uint8_t> FromHex(std::string_view hex) {
    std::vector<uint8_t> out;
    int high = -1;
    for (char c : hex) {
        if (c == ' ') {
            continue;
        }
        const int d = Digit(c);
        if (d < 0) {
            std::fprintf(stderr, "FromHex: bad digit in %.*s\n", static_cast<int>(hex.size()), hex.data());
            std::abort();
        }
        if (high < 0) {
            high = d;
        } else {
            out.push_back(static_cast<uint8_t>(high << 4 | d));
            high = -1;
        }
    }
    // A first digit still waiting means the last pair is incomplete.
    if (high >= 0) {
        std::fprintf(stderr, "FromHex: odd number of digits\n");
        std::abort();
    }
    return out;
}

}  // namespace gs::test
