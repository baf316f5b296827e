#pragma once

// The server's secrets built on the shared primitives: random tokens and codes, salted hashes of OTP
// codes, and the primitives themselves under the store's names.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/ludo/Crypto.h"

namespace server::store {

using ludo::crypto::ConstantTimeEqual;
using ludo::crypto::Digest;
using ludo::crypto::RandomBelow;
using ludo::crypto::RandomBytes;
using ludo::crypto::Sha256;
using ludo::crypto::ToHex;

Digest HashOf(std::string_view text);
// The digest of salt followed by text: OTP codes are stored this way so that two equal codes differ.
Digest SaltedHashOf(std::span<const uint8_t> salt, std::string_view text);

// `bytes` random bytes as lower-case hex (a session token is 32 bytes, 64 characters).
std::string RandomToken(size_t bytes = 32);
// `length` random decimal digits (an OTP).
std::string RandomDigits(size_t length);
// `length` random characters from the alphabet.
std::string RandomFrom(std::string_view alphabet, size_t length);

}  // namespace server::store
