#pragma once

// The cryptographic primitives the client, the server and the tools share, all through libsodium:
// SHA-256, HMAC-SHA256, random bytes from the system's generator, a comparison whose time does not
// depend on the data, authenticated secret-key encryption (XSalsa20-Poly1305, "secretbox"), and hex.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ludo::crypto {

using Digest = std::array<uint8_t, 32>;

// Incremental SHA-256.
class Sha256 {
  public:
    Sha256();
    void Update(std::span<const uint8_t> bytes);
    void Update(std::string_view text);
    // Finishes the hash; the object must not be updated afterwards.
    Digest Finish();

  private:
    // Room for libsodium's crypto_hash_sha256_state (104 bytes), kept opaque so that this header
    // needs no libsodium include.
    alignas(8) std::array<uint8_t, 128> state_{};
};

Digest Sha256Of(std::span<const uint8_t> bytes);
Digest Sha256Of(std::string_view text);
// HMAC-SHA256 of the message under the key (any key length).
Digest HmacSha256(std::span<const uint8_t> key, std::span<const uint8_t> message);
Digest HmacSha256(std::string_view key, std::string_view message);

// Fills the buffer from the system's generator (libsodium's randombytes_buf never fails once the
// library is initialised; initialisation failure aborts the process, since every secret depends on it).
void RandomBytes(std::span<uint8_t> out);
// A uniformly random integer in [0, bound), bound > 0, without modulo bias.
uint32_t RandomBelow(uint32_t bound);

// True when both spans hold the same bytes; the time taken depends only on the lengths.
bool ConstantTimeEqual(std::span<const uint8_t> a, std::span<const uint8_t> b);

std::string ToHex(std::span<const uint8_t> bytes);
// Lower- or upper-case hex to bytes; nullopt for an odd length or a character that is not hex.
std::optional<std::vector<uint8_t>> FromHex(std::string_view hex);

// Secret-key authenticated encryption. A key is 32 bytes. Seal returns nonce (24 bytes) followed by the
// ciphertext and its 16-byte tag; Open returns the plain text, or nullopt when the box was not sealed
// under this key or was changed.
inline constexpr size_t kSecretBoxKeyBytes = 32;
using SecretKey = std::array<uint8_t, kSecretBoxKeyBytes>;
std::vector<uint8_t> SecretBoxSeal(const SecretKey& key, std::span<const uint8_t> plain);
std::optional<std::vector<uint8_t>> SecretBoxOpen(const SecretKey& key, std::span<const uint8_t> box);

}  // namespace ludo::crypto
