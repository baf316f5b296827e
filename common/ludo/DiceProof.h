#pragma once

// Dice anyone can check: commit, seeds, reveal. Before a game the server draws a secret seed of 32
// bytes and publishes its commitment, the SHA-256 of the seed in lower-case hex. Every seat brings a
// seed of 16 bytes (hex): a player's client draws its own; the seats of bots and of clients that sent
// none get one derived from the secret (so the server cannot pick them after seeing the players').
// The seeds are fixed when the game starts and published. Roll n (0, 1, ...) of the game is
//
//     block(n, k) = HMAC-SHA256(key = secret, message = seed_0 ":" seed_1 ... ":" n [":" k for k >= 1])
//
// read as eight 32-bit big-endian words in order; the first word below 4294967292 (the largest
// multiple of 6 that fits) gives the face, word mod 6 + 1. Should all eight be refused (odds about
// 2^-256) the next block, k = 1, 2, ..., is read the same way. The result reveals the secret, and
// anyone can then check the commitment, the derived seeds and every roll.
//
// Used by the server's dice, the client's check of a finished game and the `ludo-verify` tool
// (which reads the GAME.json format below).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ludo::dice_proof {

inline constexpr std::size_t kSecretBytes = 32;
inline constexpr std::size_t kSeatSeedBytes = 16;

// The lower-case hex SHA-256 of the secret.
std::string CommitmentOf(std::span<const uint8_t> secret);
// The seed of a seat the server fills (a bot, or a client that sent none): the first 16 bytes of
// HMAC-SHA256(key = secret, message = "seat:" slot), in hex.
std::string ServerSeatSeed(std::span<const uint8_t> secret, int slot);
// True for exactly 32 hex digits (either case).
bool IsSeatSeed(std::string_view text);
// The seeds joined by ":", the start of every roll's message.
std::string JoinSeeds(const std::vector<std::string>& seeds);
// The face of roll n, 1 ... 6.
int RollFace(std::span<const uint8_t> secret, std::string_view joinedSeeds, uint64_t n);

// One seat's seed in a game's record.
struct SeatSeed {
    int slot = 0;
    std::string seed;         // 32 hex digits
    bool fromServer = false;  // derived from the secret (ServerSeatSeed), so checked as well
};

// Everything needed to check one game.
struct GameProof {
    std::string gameId;                                // informative
    std::string commitment;                            // published before the game
    std::string secret;                                // revealed at the end, hex
    std::vector<SeatSeed> seeds;                       // in the order they are joined
    std::vector<int> rolls;                            // roll 0, 1, ... as dealt
};

// The outcome of a check. On failure `firstBadRoll` names the first roll that does not match
// (-1 when the failure is not a roll's: commitment, seeds, format).
struct Verdict {
    bool ok = false;
    int firstBadRoll = -1;
    int expectedFace = 0;  // what the seeds give for firstBadRoll
    int shownFace = 0;     // what the game showed
    std::string message;   // one sentence in English for people
};

// Checks the commitment, the server's seats' seeds and every roll of the proof.
Verdict Verify(const GameProof& proof);

// A roll as one client saw it: its number and the face shown.
struct SeenRoll {
    int number = 0;
    int face = 0;
};
// Checks a client's view: the commitment against the revealed secret, that `ownSeed` (when not
// empty) is among the seeds, and every roll it saw.
Verdict VerifySeen(const std::string& commitment, const std::string& secret, const std::vector<SeatSeed>& seeds,
                   const std::string& ownSeed, const std::vector<SeenRoll>& seen);

// GAME.json: {"format": "ludo-dice-proof", "version": 1, "gameId": "...", "diceCommit": "<64 hex>",
// "diceSeed": "<64 hex>", "seeds": [{"slot": 0, "seed": "<32 hex>", "server": false}, ...],
// "rolls": [3, 6, 1, ...]}. Unknown keys are ignored. nullopt with a reason for anything else.
std::optional<GameProof> ProofFromJson(std::string_view text, std::string* error);
std::string ProofToJson(const GameProof& proof);

}  // namespace ludo::dice_proof
