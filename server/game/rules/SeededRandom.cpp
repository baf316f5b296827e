/*
 * Expands one 64-bit seed into four state words, then steps them to produce 64-bit outputs.
 * Bounded draws and byte filling consume that same sequence, so the kind and order of earlier
 * calls decide what a later call returns.
 */
#include "server/game/rules/SeededRandom.h"

#include <cstring>

namespace ludo::rules {
namespace {

std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

SeededRandom::SeededRandom(std::uint64_t seed) {
    for (auto& s : s_) s = SplitMix(seed);
}

std::uint64_t SeededRandom::NextU64() {
    const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

std::uint32_t SeededRandom::Below(std::uint32_t bound) {
    // Multiply-and-shift with rejection of the short first interval (Lemire), so every result is equally likely.
    std::uint64_t m = std::uint64_t{NextU32()} * bound;
    auto low = static_cast<std::uint32_t>(m);
    if (low < bound) {
        // This is 2^32 mod bound: for bound 6 it is 4, so products with a low half of 0 to 3 are
        // drawn again. The threshold is below bound, so the outer test can skip the division.
        const std::uint32_t threshold = (0u - bound) % bound;
        while (low < threshold) {
            m = std::uint64_t{NextU32()} * bound;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<std::uint32_t>(m >> 32);
}

bool SeededRandom::Fill(std::span<std::uint8_t> out) {
    std::size_t i = 0;
    while (i < out.size()) {
        const std::uint64_t v = NextU64();
        // The last step copies what is left: 10 bytes take 8 from one draw and 2 from the next.
        const std::size_t n = out.size() - i < 8 ? out.size() - i : 8;
        std::memcpy(out.data() + i, &v, n);
        i += n;
    }
    return true;
}

}  // namespace ludo::rules
