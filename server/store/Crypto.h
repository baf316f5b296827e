#pragma once

// The few cryptographic pieces the server needs: SHA-256, random bytes from the kernel's generator,
// random tokens and codes built from them, and a comparison whose time does not depend on the data.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace server::store {

using Digest = std::array<uint8_t, 32>;

// Incremental SHA-256 (FIPS 180-4).
class Sha256 {
  public:
    Sha256();
    void Update(std::span<const uint8_t> bytes);
    void Update(std::string_view text);
    // Finishes the hash; the object must not be updated afterwards.
    Digest Finish();

  private:
    void Block(const uint8_t* block);

    std::array<uint32_t, 8> state_;
    std::array<uint8_t, 64> buffer_{};
    size_t buffered_ = 0;
    uint64_t length_ = 0;  // bytes hashed so far
};

Digest HashOf(std::string_view text);
// The digest of salt followed by text: OTP codes are stored this way so that two equal codes differ.
Digest SaltedHashOf(std::span<const uint8_t> salt, std::string_view text);
std::string ToHex(std::span<const uint8_t> bytes);

// Fills the buffer from getrandom(2); aborts the process when the kernel cannot deliver, because every
// secret the server issues depends on it.
void RandomBytes(std::span<uint8_t> out);
// A uniformly random integer in [0, bound), bound > 0, without modulo bias.
uint32_t RandomBelow(uint32_t bound);
// `bytes` random bytes as lower-case hex (a session token is 32 bytes, 64 characters).
std::string RandomToken(size_t bytes = 32);
// `length` random decimal digits (an OTP).
std::string RandomDigits(size_t length);
// `length` random characters from the alphabet.
std::string RandomFrom(std::string_view alphabet, size_t length);

// True when both spans hold the same bytes; the time taken depends only on the lengths.
bool ConstantTimeEqual(std::span<const uint8_t> a, std::span<const uint8_t> b);

}  // namespace server::store
