/*
 * Derives a game's dice from a secret, whose commitment is computed at construction, and the
 * seats' seeds, which are settled once. Each face is computed from these and the roll's index, and
 * Proof gathers them with the rolls.
 */
#include "server/game/rules/CommittedDice.h"

#include "common/ludo/Crypto.h"

namespace ludo::rules {

namespace {

CommittedDice::Secret FreshSecret() {
    CommittedDice::Secret secret{};
    crypto::RandomBytes(secret);
    return secret;
}

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

CommittedDice::CommittedDice() : CommittedDice(FreshSecret()) {}

// The commitment reads secret_, so secret_ must stay declared before commitment_.
CommittedDice::CommittedDice(const Secret& secret)
    : secret_(secret), commitment_(dice_proof::CommitmentOf(secret_)) {}

void CommittedDice::Fix(const std::array<bool, kSlotCount>& seated,
                        const std::array<std::string, kSlotCount>& clientSeeds) {
    // New seeds after a roll would leave earlier faces out of step with the proof.
    if (fixed_) return;
    fixed_ = true;
    seeds_.clear();
    std::vector<std::string> list;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (!seated[slot]) continue;
        dice_proof::SeatSeed seat;
        seat.slot = slot;
        if (dice_proof::IsSeatSeed(clientSeeds[slot])) {
            seat.seed = Lower(clientSeeds[slot]);
        } else {
            seat.seed = dice_proof::ServerSeatSeed(secret_, slot);
            seat.fromServer = true;
        }
        // Copied before the move below empties seat; the joined order is ascending slots, skipping
        // unseated ones.
        list.push_back(seat.seed);
        seeds_.push_back(std::move(seat));
    }
    joined_ = dice_proof::JoinSeeds(list);
}

int CommittedDice::NextFace() {
    // This also sets fixed_, so a later Fix with the real seats is ignored.
    if (!fixed_) Fix({true, true, true, true}, {});
    // The index is the count before the push: the first roll uses 0, the second 1.
    const int face = dice_proof::RollFace(secret_, joined_, rolls_.size());
    rolls_.push_back(face);
    return face;
}

std::string CommittedDice::RevealSecret() const { return crypto::ToHex(secret_); }

dice_proof::GameProof CommittedDice::Proof(const std::string& gameId) const {
    dice_proof::GameProof proof;
    proof.gameId = gameId;
    proof.commitment = commitment_;
    proof.secret = RevealSecret();
    proof.seeds = seeds_;
    proof.rolls = rolls_;
    return proof;
}

}  // namespace ludo::rules
