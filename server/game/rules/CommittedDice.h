#pragma once

// The dice of a real table: committed before the game, seeded by every seat, revealed at the end
// (common/ludo/DiceProof.h has the scheme). One object per table and game.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/ludo/DiceProof.h"
#include "server/game/rules/Dice.h"
#include "server/game/rules/Rules.h"

namespace ludo::rules {

class CommittedDice final : public FaceSource {
  public:
    using Secret = std::array<std::uint8_t, dice_proof::kSecretBytes>;

    // A fresh secret from the system's generator.
    CommittedDice();
    // A given secret (tests and benchmarks).
    explicit CommittedDice(const Secret& secret);

    // The commitment to publish before the game: hex SHA-256 of the secret.
    const std::string& commitment() const { return commitment_; }

    // Fixes the seeds when the game starts: for each seated slot its client's seed when it is one
    // (32 hex digits), else the server's seed for that seat. Later calls change nothing.
    void Fix(const std::array<bool, kSlotCount>& seated, const std::array<std::string, kSlotCount>& clientSeeds);
    bool fixed() const { return fixed_; }
    const std::vector<dice_proof::SeatSeed>& seeds() const { return seeds_; }

    // Roll n, n = rolls().size() before the call. Before Fix the seeds are the server's for every slot.
    int NextFace() override;
    const std::vector<int>& rolls() const { return rolls_; }

    // The secret in hex: only for the end of the game.
    std::string RevealSecret() const;
    dice_proof::GameProof Proof(const std::string& gameId) const;

  private:
    Secret secret_{};
    std::string commitment_;
    bool fixed_ = false;
    std::vector<dice_proof::SeatSeed> seeds_;
    std::string joined_;
    std::vector<int> rolls_;
};

}  // namespace ludo::rules
