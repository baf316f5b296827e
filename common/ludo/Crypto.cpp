/*
 * Wraps libsodium for hashing, keyed hashing, random numbers, comparison, hex and sealed boxes.
 * Callers pass spans or text, and results come back by value. The functions that hash, draw random
 * numbers or seal and open boxes first pass through one shared initialisation step, which ends the
 * process if the library can't start. Text overloads view the same bytes and forward to the span
 * versions, so both forms give equal digests.
 */
#include "common/ludo/Crypto.h"

#include <sodium.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ludo::crypto {

namespace {

// The header reserves 128 bytes without seeing libsodium's type; a larger state must stop the
// build here, or init would write past the array.
static_assert(sizeof(crypto_hash_sha256_state) <= 128, "the opaque state is too small");

// sodium_init is safe to call from several threads and more than once.
void EnsureInitialised() {
    // The language runs a static local's initialiser once, with concurrent callers waiting for it.
    // sodium_init returns 1 when already initialised, so only a negative result is a failure.
    static const bool ready = [] {
        if (sodium_init() < 0) {
            std::fprintf(stderr, "crypto: libsodium could not be initialised\n");
            std::abort();
        }
        return true;
    }();
    (void)ready;
}

// Relies on the size check above and on the array's alignas(8) in the header.
crypto_hash_sha256_state* StateOf(std::array<uint8_t, 128>& raw) {
    return reinterpret_cast<crypto_hash_sha256_state*>(raw.data());
}

}  // namespace

Sha256::Sha256() {
    EnsureInitialised();
    crypto_hash_sha256_init(StateOf(state_));
}

void Sha256::Update(std::span<const uint8_t> bytes) {
    crypto_hash_sha256_update(StateOf(state_), bytes.data(), bytes.size());
}

void Sha256::Update(std::string_view text) {
    Update(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

Digest Sha256::Finish() {
    Digest out{};
    crypto_hash_sha256_final(StateOf(state_), out.data());
    return out;
}

Digest Sha256Of(std::span<const uint8_t> bytes) {
    EnsureInitialised();
    Digest out{};
    crypto_hash_sha256(out.data(), bytes.data(), bytes.size());
    return out;
}

Digest Sha256Of(std::string_view text) {
    return Sha256Of(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

Digest HmacSha256(std::span<const uint8_t> key, std::span<const uint8_t> message) {
    EnsureInitialised();
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, key.data(), key.size());
    crypto_auth_hmacsha256_update(&state, message.data(), message.size());
    Digest out{};
    crypto_auth_hmacsha256_final(&state, out.data());
    // Wipes state derived from the key; unlike a plain memset, this call is not optimised away.
    sodium_memzero(&state, sizeof state);
    return out;
}

Digest HmacSha256(std::string_view key, std::string_view message) {
    return HmacSha256(std::span(reinterpret_cast<const uint8_t*>(key.data()), key.size()),
                      std::span(reinterpret_cast<const uint8_t*>(message.data()), message.size()));
}

void RandomBytes(std::span<uint8_t> out) {
    EnsureInitialised();
    randombytes_buf(out.data(), out.size());
}

uint32_t RandomBelow(uint32_t bound) {
    EnsureInitialised();
    return randombytes_uniform(bound);
}

bool ConstantTimeEqual(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    if (a.size() != b.size()) {
        return false;
    }
    if (a.empty()) {
        return true;
    }
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string ToHex(std::span<const uint8_t> bytes) {
    // sodium_bin2hex also writes a terminating zero, so 3 bytes need 7 characters; the last is
    // then dropped to leave 6.
    std::string out(bytes.size() * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes.data(), bytes.size());
    out.pop_back();
    return out;
}

std::optional<std::vector<uint8_t>> FromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    if (hex.empty()) {
        return std::vector<uint8_t>();  // libsodium must not be handed the null pointer of an empty buffer
    }
    std::vector<uint8_t> out(hex.size() / 2);
    size_t length = 0;
    const char* end = nullptr;
    // Given an end pointer, sodium_hex2bin can succeed after stopping early: "12g4" yields one
    // byte and an end at 'g'. The length and end checks reject that.
    if (sodium_hex2bin(out.data(), out.size(), hex.data(), hex.size(), nullptr, &length, &end) != 0 ||
        length != out.size() || end != hex.data() + hex.size()) {
        return std::nullopt;
    }
    return out;
}

std::vector<uint8_t> SecretBoxSeal(const SecretKey& key, std::span<const uint8_t> plain) {
    EnsureInitialised();
    std::vector<uint8_t> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
    // A fresh nonce for each box, since repeating one under the same key would expose relations
    // between plain texts.
    randombytes_buf(box.data(), crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES, plain.data(), plain.size(), box.data(),
                          key.data());
    return box;
}

std::optional<std::vector<uint8_t>> SecretBoxOpen(const SecretKey& key, std::span<const uint8_t> box) {
    EnsureInitialised();
    // Keeps the unsigned subtraction below from wrapping. A box of exactly 40 bytes passes and can
    // open to an empty text.
    if (box.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
        return std::nullopt;
    }
    std::vector<uint8_t> plain(box.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES);
    if (crypto_secretbox_open_easy(plain.data(), box.data() + crypto_secretbox_NONCEBYTES,
                                   box.size() - crypto_secretbox_NONCEBYTES, box.data(), key.data()) != 0) {
        return std::nullopt;
    }
    return plain;
}

}  // namespace ludo::crypto
