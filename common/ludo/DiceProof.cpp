/*
 * Computes dice faces from a secret and the seats' seeds, and checks finished games against them.
 * Both verifiers decode the secret, check the commitment and the seeds, join the seeds in lower
 * case and recompute faces with RollFace, returning at the first mismatch. They differ in the
 * rolls they take: a full record in order, or the numbered rolls one client saw. The JSON
 * functions convert a record to and from text; reading checks its shape and sizes, while the
 * cryptographic checks are left to the verifiers.
 */
#include "common/ludo/DiceProof.h"

#include <nlohmann/json.hpp>

#include "common/ludo/Crypto.h"

namespace ludo::dice_proof {

namespace {

// The largest multiple of 6 below 2^32: words from here up are refused, since they would favour faces.
constexpr uint64_t kAcceptBound = (uint64_t{1} << 32) / 6 * 6;
// A game has a few hundred rolls; a record with more than this is not one of ours.
constexpr std::size_t kMostRolls = 100000;
constexpr std::size_t kMostSeats = 4;

std::span<const uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Changes only A to F; other characters stay as they are, so malformed text still fails the later
// comparison or format check.
std::string Lower(std::string_view hex) {
    std::string out(hex);
    for (char& c : out) {
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The defaults describe a failure that belongs to no roll; roll checks pass all three numbers.
Verdict Fail(std::string message, int roll = -1, int expected = 0, int shown = 0) {
    return Verdict{false, roll, expected, shown, std::move(message)};
}

// The secret's bytes when it is 64 hex digits.
std::optional<std::vector<uint8_t>> SecretBytes(const std::string& hex) {
    auto bytes = crypto::FromHex(hex);
    if (!bytes || bytes->size() != kSecretBytes) return std::nullopt;
    return bytes;
}

// The checks every verdict starts with: the secret matches the commitment, the seeds are seeds.
std::optional<Verdict> CheckCommitmentAndSeeds(const std::string& commitment, const std::vector<uint8_t>& secret,
                                               const std::vector<SeatSeed>& seeds) {
    const std::string actual = CommitmentOf(secret);
    // The computed commitment is lower-case hex, so the published one is lowered to accept either
    // case. A commitment of another length simply compares unequal.
    if (!crypto::ConstantTimeEqual(Bytes(actual), Bytes(Lower(commitment)))) {
        return Fail("The revealed dice seed does not match the commitment published before the game.");
    }
    if (seeds.empty()) return Fail("The game names no seat seeds.");
    for (const SeatSeed& s : seeds) {
        if (!IsSeatSeed(s.seed)) return Fail("The seed of seat " + std::to_string(s.slot) + " is not 32 hex digits.");
        // Seeds marked as the server's are recomputed from the secret. A player's seed gets only
        // the format check here, as nothing in the secret determines it.
        if (s.fromServer && Lower(s.seed) != ServerSeatSeed(secret, s.slot)) {
            return Fail("The server's seed for seat " + std::to_string(s.slot) + " is not the one the secret gives.");
        }
    }
    return std::nullopt;
}

// The HMAC runs over the text of the seeds, not their decoded bytes, so "AB" and "ab" would give
// different dice. Lowering each seed makes the case in a record irrelevant.
std::string Joined(const std::vector<SeatSeed>& seeds) {
    std::vector<std::string> list;
    list.reserve(seeds.size());
    for (const SeatSeed& s : seeds) list.push_back(Lower(s.seed));
    return JoinSeeds(list);
}

}  // namespace

std::string CommitmentOf(std::span<const uint8_t> secret) { return crypto::ToHex(crypto::Sha256Of(secret)); }

// The slot goes in as decimal text, "seat:2" for slot 2, and the first 16 of the 32 MAC bytes
// become 32 hex digits. Changing the text or the cut would make existing records fail.
std::string ServerSeatSeed(std::span<const uint8_t> secret, int slot) {
    const std::string message = "seat:" + std::to_string(slot);
    const crypto::Digest mac = crypto::HmacSha256(secret, Bytes(message));
    return crypto::ToHex(std::span(mac.data(), kSeatSeedBytes));
}

bool IsSeatSeed(std::string_view text) {
    if (text.size() != kSeatSeedBytes * 2) return false;
    for (char c : text) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return false;
    }
    return true;
}

// Order matters: {"ab", "cd"} gives "ab:cd", and swapping the two changes the message behind each
// roll.
std::string JoinSeeds(const std::vector<std::string>& seeds) {
    std::string joined;
    for (const std::string& s : seeds) {
        if (!joined.empty()) joined += ':';
        joined += s;
    }
    return joined;
}

// Depends only on its arguments, so rolls can be recomputed in any order and each on its own. The
// seeds must already be joined and in the case used when the dice were rolled.
int RollFace(std::span<const uint8_t> secret, std::string_view joinedSeeds, uint64_t n) {
    std::string message;
    // Room for the colon and up to 20 digits of n, plus a short block suffix, so the loop seldom
    // reallocates.
    message.reserve(joinedSeeds.size() + 24);
    for (uint64_t block = 0;; ++block) {
        message.assign(joinedSeeds);
        message += ':';
        message += std::to_string(n);
        // Block 0 carries no suffix; adding ":0" would change the faces of existing games.
        if (block > 0) {
            message += ':';
            message += std::to_string(block);
        }
        const crypto::Digest mac = crypto::HmacSha256(secret, Bytes(message));
        for (std::size_t i = 0; i + 4 <= mac.size(); i += 4) {
            const uint32_t word = uint32_t{mac[i]} << 24 | uint32_t{mac[i + 1]} << 16 | uint32_t{mac[i + 2]} << 8 |
                                  uint32_t{mac[i + 3]};
            // A word of 10 gives 10 % 6 + 1 = 5. The word 4294967295 is refused and the next one
            // is read, because the four values from 4294967292 up would make faces 1 to 4 slightly
            // likelier.
            if (word < kAcceptBound) return static_cast<int>(word % 6) + 1;
        }
    }
}

// Recomputes the rolls by their position in the record, so a missing or inserted roll shifts those
// after it. A record without rolls passes once its commitment and seeds do.
Verdict Verify(const GameProof& proof) {
    const auto secret = SecretBytes(proof.secret);
    if (!secret) return Fail("The revealed dice seed is not 64 hex digits.");
    if (auto failed = CheckCommitmentAndSeeds(proof.commitment, *secret, proof.seeds)) return *failed;
    const std::string joined = Joined(proof.seeds);
    for (std::size_t n = 0; n < proof.rolls.size(); ++n) {
        const int expected = RollFace(*secret, joined, n);
        if (proof.rolls[n] != expected) {
            // The message counts from 1 for people, while the verdict keeps the index from 0:
            // index 4 reads as "Roll 5".
            return Fail("Roll " + std::to_string(n + 1) + " shows " + std::to_string(proof.rolls[n]) +
                            " but the seeds give " + std::to_string(expected) + ".",
                        static_cast<int>(n), expected, proof.rolls[n]);
        }
    }
    return Verdict{true, -1, 0, 0, "All " + std::to_string(proof.rolls.size()) + " rolls match the seeds."};
}

Verdict VerifySeen(const std::string& commitment, const std::string& secretHex, const std::vector<SeatSeed>& seeds,
                   const std::string& ownSeed, const std::vector<SeenRoll>& seen) {
    const auto secret = SecretBytes(secretHex);
    if (!secret) return Fail("The game did not reveal its dice seed.");
    if (auto failed = CheckCommitmentAndSeeds(commitment, *secret, seeds)) return *failed;
    // An empty own seed skips this test. Otherwise the match must be a seat not marked as the
    // server's, compared without regard to case.
    if (!ownSeed.empty()) {
        bool found = false;
        for (const SeatSeed& s : seeds) found = found || (!s.fromServer && Lower(s.seed) == Lower(ownSeed));
        if (!found) return Fail("The dice did not use the seed this device sent.");
    }
    const std::string joined = Joined(seeds);
    // Each roll carries its own number, so the list may have gaps or be out of order, as when a
    // client missed part of the game.
    for (const SeenRoll& roll : seen) {
        // Must come before the cast below, which would turn -1 into a huge valid roll number.
        if (roll.number < 0) {
            return Fail("A roll was not drawn from the committed dice.", roll.number, 0, roll.face);
        }
        const int expected = RollFace(*secret, joined, static_cast<uint64_t>(roll.number));
        if (roll.face != expected) {
            return Fail("Roll " + std::to_string(roll.number + 1) + " shows " + std::to_string(roll.face) +
                            " but the seeds give " + std::to_string(expected) + ".",
                        roll.number, expected, roll.face);
        }
    }
    return Verdict{true, -1, 0, 0, "All " + std::to_string(seen.size()) + " rolls seen match the seeds."};
}

std::optional<GameProof> ProofFromJson(std::string_view text, std::string* error) {
    // Callers may pass null for the error when they don't need the reason.
    auto fail = [error](const std::string& why) -> std::optional<GameProof> {
        if (error) *error = why;
        return std::nullopt;
    };
    // The false argument turns off parse exceptions; malformed text yields a discarded value,
    // tested next.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
    if (j.value("format", "") != "ludo-dice-proof") return fail("\"format\" is not \"ludo-dice-proof\"");
    if (!j.contains("version") || !j["version"].is_number_integer() || j["version"].get<int>() != 1)
        return fail("unknown \"version\" (this tool reads version 1)");
    GameProof proof;
    auto text_of = [&j](const char* key, std::string& out) {
        if (!j.contains(key) || !j[key].is_string()) return false;
        out = j[key].get<std::string>();
        return true;
    };
    // The result is ignored on purpose: the id takes no part in the checks, so a record without
    // one is accepted.
    text_of("gameId", proof.gameId);
    if (!text_of("diceCommit", proof.commitment)) return fail("\"diceCommit\" is missing");
    if (!text_of("diceSeed", proof.secret)) return fail("\"diceSeed\" is missing");
    if (!j.contains("seeds") || !j["seeds"].is_array()) return fail("\"seeds\" is not an array");
    if (j["seeds"].size() > kMostSeats) return fail("more seeds than seats");
    for (const auto& s : j["seeds"]) {
        if (!s.is_object() || !s.contains("slot") || !s["slot"].is_number_integer() || !s.contains("seed") ||
            !s["seed"].is_string())
            return fail("a seed without \"slot\" and \"seed\"");
        SeatSeed seat;
        seat.slot = s["slot"].get<int>();
        seat.seed = s["seed"].get<std::string>();
        // A missing or non-boolean "server" counts as false, which treats the seed as a player's.
        seat.fromServer = s.contains("server") && s["server"].is_boolean() && s["server"].get<bool>();
        proof.seeds.push_back(std::move(seat));
    }
    if (!j.contains("rolls") || !j["rolls"].is_array()) return fail("\"rolls\" is not an array");
    if (j["rolls"].size() > kMostRolls) return fail("too many rolls");
    for (const auto& r : j["rolls"]) {
        if (!r.is_number_integer()) return fail("a roll that is not a whole number");
        proof.rolls.push_back(r.get<int>());
    }
    return proof;
}

// Uses ordered_json so the keys keep the order in which they are set here; the plain json type
// would sort them.
std::string ProofToJson(const GameProof& proof) {
    nlohmann::ordered_json j;
    j["format"] = "ludo-dice-proof";
    j["version"] = 1;
    j["gameId"] = proof.gameId;
    j["diceCommit"] = proof.commitment;
    j["diceSeed"] = proof.secret;
    // Starting from an explicit array makes a proof without seeds write [] rather than null, which
    // ProofFromJson would refuse.
    nlohmann::ordered_json seeds = nlohmann::ordered_json::array();
    for (const SeatSeed& s : proof.seeds) seeds.push_back({{"slot", s.slot}, {"seed", s.seed}, {"server", s.fromServer}});
    j["seeds"] = std::move(seeds);
    j["rolls"] = proof.rolls;
    return j.dump(2);
}

}  // namespace ludo::dice_proof
