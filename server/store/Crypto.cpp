/*
 * Builds hashes, session tokens and one-time codes from the shared crypto primitives, with every
 * random value drawn from RandomBytes or RandomBelow.
 */
#include "server/store/Crypto.h"

#include <vector>

namespace server::store {

Digest HashOf(std::string_view text) { return ludo::crypto::Sha256Of(text); }

Digest SaltedHashOf(std::span<const uint8_t> salt, std::string_view text) {
    Sha256 hash;
    hash.Update(salt);
    hash.Update(text);
    return hash.Finish();
}

std::string RandomToken(size_t bytes) {
    std::vector<uint8_t> raw(bytes);
    RandomBytes(raw);
    return ToHex(raw);
}

std::string RandomDigits(size_t length) { return RandomFrom("0123456789", length); }

// Draws each character independently, so repeats are possible. The alphabet must not be empty
// unless length is 0.
std::string RandomFrom(std::string_view alphabet, size_t length) {
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        out.push_back(alphabet[RandomBelow(static_cast<uint32_t>(alphabet.size()))]);
    }
    return out;
}

}  // namespace server::store
