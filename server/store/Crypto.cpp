/*
 * Provides SHA-256 hashing and random values drawn from the kernel. Input passes through Update,
 * which gathers it into 64-byte blocks for Block to mix into the running state; Finish pads the
 * rest and writes out the digest. The random helpers all end in RandomBytes: RandomFrom picks
 * characters through RandomBelow, and RandomToken turns raw bytes into hex.
 */
#include "server/store/Crypto.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace server::store {

namespace {

// Block uses one entry per round, by index, so both the values and their order affect every
// digest.
constexpr std::array<uint32_t, 64> kRound = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// `n` must be from 1 to 31, since 0 would shift by 32, which is undefined for a 32-bit value. The
// calls here use 2 to 25.
constexpr uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

}  // namespace

Sha256::Sha256()
    : state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

// Reads exactly 64 bytes. The sums rely on unsigned 32-bit wraparound, so the words must stay
// uint32_t.
void Sha256::Block(const uint8_t* block) {
    std::array<uint32_t, 64> w{};
    for (int i = 0; i < 16; ++i) {
        // Assembles words high byte first whatever the host's byte order: 61 62 63 80 becomes
        // 0x61626380.
        w[i] = (uint32_t{block[4 * i]} << 24) | (uint32_t{block[4 * i + 1]} << 16) | (uint32_t{block[4 * i + 2]} << 8) |
               uint32_t{block[4 * i + 3]};
    }
    for (int i = 16; i < 64; ++i) {
        uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
    for (int i = 0; i < 64; ++i) {
        uint32_t s1 = Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25);
        uint32_t ch = (e & f) ^ (~e & g);
        uint32_t t1 = h + s1 + ch + kRound[i] + w[i];
        uint32_t s0 = Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22);
        uint32_t maj = (a & b) ^ (a & c) ^ (b & c);
        uint32_t t2 = s0 + maj;
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Adding to the old state, rather than replacing it, chains this block to those before it.
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
    state_[4] += e;
    state_[5] += f;
    state_[6] += g;
    state_[7] += h;
}

// Between calls `buffered_` stays below 64. A partial block is topped up first, then whole blocks
// are hashed straight from the input and the tail is kept. With 60 bytes buffered, an input of 100
// gives 4 to the buffer, hashes 64 directly and keeps 32.
void Sha256::Update(std::span<const uint8_t> bytes) {
    length_ += bytes.size();
    size_t i = 0;
    if (buffered_ > 0) {
        size_t take = std::min(bytes.size(), 64 - buffered_);
        std::memcpy(buffer_.data() + buffered_, bytes.data(), take);
        buffered_ += take;
        i = take;
        if (buffered_ < 64) {
            return;
        }
        Block(buffer_.data());
        buffered_ = 0;
    }
    for (; i + 64 <= bytes.size(); i += 64) {
        Block(bytes.data() + i);
    }
    if (i < bytes.size()) {
        buffered_ = bytes.size() - i;
        std::memcpy(buffer_.data(), bytes.data() + i, buffered_);
    }
}

void Sha256::Update(std::string_view text) {
    Update(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Leaves the padded state behind without resetting it, so an object serves for one digest only.
Digest Sha256::Finish() {
    // Taken before the padding goes through Update, which adds to `length_` as well.
    uint64_t bits = length_ * 8;
    std::array<uint8_t, 72> pad{};
    pad[0] = 0x80;
    // The padding must leave room for the 8 length bytes at the end of a block. With 3 bytes
    // buffered it is 53 long (3 + 53 + 8 = 64); with 60 it spills into a second block (60 + 60 + 8
    // = 128). The longest case, 56 buffered, needs 64 + 8 = 72 bytes, the size of `pad`.
    size_t padLength = (buffered_ < 56) ? 56 - buffered_ : 120 - buffered_;
    for (int i = 0; i < 8; ++i) {
        pad[padLength + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    }
    Update(std::span<const uint8_t>(pad.data(), padLength + 8));
    Digest out{};
    for (int i = 0; i < 8; ++i) {
        out[4 * i] = static_cast<uint8_t>(state_[i] >> 24);
        out[4 * i + 1] = static_cast<uint8_t>(state_[i] >> 16);
        out[4 * i + 2] = static_cast<uint8_t>(state_[i] >> 8);
        out[4 * i + 3] = static_cast<uint8_t>(state_[i]);
    }
    return out;
}

Digest HashOf(std::string_view text) {
    Sha256 hash;
    hash.Update(text);
    return hash.Finish();
}

// The salt goes in first with no separator, so the digest equals that of the two joined; swapping
// the order would no longer match digests already stored.
Digest SaltedHashOf(std::span<const uint8_t> salt, std::string_view text) {
    Sha256 hash;
    hash.Update(salt);
    hash.Update(text);
    return hash.Finish();
}

std::string ToHex(std::span<const uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 15]);
    }
    return out;
}

// Loops because getrandom may be interrupted or return fewer bytes than asked. Any other error
// ends the process, as there is no return value to warn a caller about an unfilled buffer.
void RandomBytes(std::span<uint8_t> out) {
    size_t done = 0;
    while (done < out.size()) {
        ssize_t got = getrandom(out.data() + done, out.size() - done, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            std::fprintf(stderr, "fatal: getrandom failed: %s\n", std::strerror(errno));
            std::abort();
        }
        done += static_cast<size_t>(got);
    }
}

// `bound` must not be 0. For 10 the limit is 4294967290, so the 6 values from there up are drawn
// again and each remainder keeps 429496729 sources.
uint32_t RandomBelow(uint32_t bound) {
    // Rejects the top values that would make some results more likely than others.
    const uint32_t limit = UINT32_MAX - (UINT32_MAX % bound);
    for (;;) {
        uint32_t value = 0;
        RandomBytes(std::span<uint8_t>(reinterpret_cast<uint8_t*>(&value), sizeof value));
        if (value < limit) {
            return value % bound;
        }
    }
}

// `bytes` counts random bytes, not characters: 16 gives a token of 32 hex digits.
std::string RandomToken(size_t bytes) {
    std::string raw(bytes, '\0');
    RandomBytes(std::span<uint8_t>(reinterpret_cast<uint8_t*>(raw.data()), raw.size()));
    return ToHex(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(raw.data()), raw.size()));
}

// The result is text, so leading zeros are kept.
std::string RandomDigits(size_t length) { return RandomFrom("0123456789", length); }

// The alphabet must not be empty unless `length` is 0, and a character listed twice comes up twice
// as often.
std::string RandomFrom(std::string_view alphabet, size_t length) {
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        out.push_back(alphabet[RandomBelow(static_cast<uint32_t>(alphabet.size()))]);
    }
    return out;
}

bool ConstantTimeEqual(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    if (a.size() != b.size()) {
        return false;
    }
    // Collects the differences of all bytes instead of stopping at the first, so the time taken
    // doesn't show where they differ; volatile keeps the loop from being cut short. Only a length
    // mismatch returns early.
    volatile uint8_t diff = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        diff = diff | (a[i] ^ b[i]);
    }
    return diff == 0;
}

}  // namespace server::store
