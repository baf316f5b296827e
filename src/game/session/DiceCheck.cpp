/*
 * Gathers, during one visit to a table, what the final verdict needs (the first commitment, the
 * seats' seeds, the rolls seen) and weighs it when the result comes. All of it sits in static
 * members, so there is one visit at a time and BeginVisit must clear it before the next. Rolls are
 * kept only once a commitment is known, so the keys have to be read before the first roll.
 */
#include "game/session/DiceCheck.h"

#include <array>

#include "common/ludo/Crypto.h"
#include "game/session/SessionSupport.h"
#include "platform/engine/Log.h"
#include "services/localization/Localization.h"

using session_support::ReadBoolArray;
using session_support::ReadInt;
using session_support::ReadIntArray;
using session_support::ReadString;
using session_support::ReadStringArray;

namespace {

// A game has a few hundred rolls; more than this from a server is not a game's.
constexpr std::size_t kMostRolls = 100000;

// Fills the first occurrence only; a text without the mark comes back unchanged.
std::string Replace(std::string text, const std::string& mark, const std::string& value) {
    if (const auto at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), value);
    return text;
}

}  // namespace

void DiceCheck::BeginVisit() {
    std::array<uint8_t, ludo::dice_proof::kSeatSeedBytes> seed{};
    ludo::crypto::RandomBytes(seed);
    clientSeed_ = ludo::crypto::ToHex(seed);
    seedSent_ = false;
    // A commitment left from the last table would make the new table's count as changed.
    commitment_.clear();
    commitmentChanged_ = false;
    seeds_.clear();
    seen_.clear();
    state_ = State::kUnchecked;
    verdict_ = {};
}

// Asking uses up the one yes of the visit, so call it only when the seed is about to go out.
bool DiceCheck::TakeSeedToSend() {
    if (seedSent_ || clientSeed_.empty()) return false;
    seedSent_ = true;
    return true;
}

void DiceCheck::ReadDiceKeys(const gs::Params& params) {
    std::string commit;
    if (ReadString(params, "diceCommit", commit)) {
        // The first commitment of the visit is the one that counts: a later, different one is noted.
        if (commitment_.empty()) {
            commitment_ = commit;
        } else if (commit != commitment_) {
            commitmentChanged_ = true;
        }
    }
    std::vector<std::string> seeds;
    std::vector<int> slots;
    std::vector<bool> fromServer;
    // A message without seeds, or with more than four, leaves the earlier list as it was;
    // otherwise the new list replaces it whole.
    if (!ReadStringArray(params, "diceSeeds", seeds)) return;
    ReadIntArray(params, "diceSeedSlots", slots);
    ReadBoolArray(params, "diceSeedServer", fromServer);
    if (seeds.size() > 4) return;
    seeds_.clear();
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        ludo::dice_proof::SeatSeed s;
        s.seed = seeds[i];
        // Without a slot the seed's position stands in: with no slot list, the third seed gets
        // slot 2.
        s.slot = i < slots.size() ? slots[i] : static_cast<int>(i);
        s.fromServer = i < fromServer.size() && fromServer[i];
        seeds_.push_back(std::move(s));
    }
}

void DiceCheck::NoteRoll(const gs::Params& params) {
    if (commitment_.empty() || seen_.size() >= kMostRolls) return;
    int face = 0;
    int number = -1;
    ReadInt(params, "dn", face);
    ReadInt(params, "rn", number);
    seen_.push_back({number, face});
}

void DiceCheck::CheckResult(const gs::Params& params) {
    if (commitment_.empty()) {
        // A server without committed dice: there is nothing to check.
        state_ = State::kUnchecked;
        return;
    }
    // Has to come before the test of commitmentChanged_, so that a different commitment in the
    // result message still counts as a change.
    ReadDiceKeys(params);
    std::string secret;
    ReadString(params, "diceSeed", secret);
    if (commitmentChanged_) {
        // The -1 says that no single roll is to blame, so TextOf shows the message instead.
        verdict_ = {false, -1, 0, 0, "The dice commitment changed during the game."};
    } else {
        verdict_ = ludo::dice_proof::VerifySeen(commitment_, secret, seeds_, clientSeed_, seen_);
        // The full list of rolls, when the server sends it, must agree with what was seen too.
        std::vector<int> all;
        // Only a check that passed goes on to the full list, so the list can turn a pass into a
        // failure but not the reverse.
        if (verdict_.ok && ReadIntArray(params, "diceRolls", all) && all.size() <= kMostRolls) {
            ludo::dice_proof::GameProof proof{"", commitment_, secret, seeds_, all};
            verdict_ = ludo::dice_proof::Verify(proof);
            for (const auto& roll : seen_) {
                if (!verdict_.ok) break;
                // Numbers count from 0 here: with 40 rolls listed, number 40 is past the end and
                // fails.
                if (roll.number >= static_cast<int>(all.size()) || all[roll.number] != roll.face)
                    verdict_ = {false, roll.number, roll.face, roll.face, "The list of rolls differs from the game."};
            }
        }
    }
    state_ = verdict_.ok ? State::kVerified : State::kFailed;
    if (!verdict_.ok) engine::Log::Warning("dice check failed: " + verdict_.message);
}

// Meaningful once CheckResult has run; until then verdict_ holds its default.
std::string DiceCheck::VerdictText() { return TextOf(verdict_, !commitment_.empty() || state_ != State::kUnchecked); }

ludo::dice_proof::Verdict DiceCheck::CheckProof(const ludo::dice_proof::GameProof& proof) {
    return ludo::dice_proof::Verify(proof);
}

std::string DiceCheck::TextOf(const ludo::dice_proof::Verdict& verdict, bool hadCommitment) {
    if (!hadCommitment) return Localization::GetString("This game's dice cannot be checked");
    if (verdict.ok) return Localization::GetString("Dice verified");
    if (verdict.firstBadRoll >= 0) {
        std::string text = Localization::GetString("Dice NOT verified: roll {0} showed {1}, the seeds give {2}");
        // Counted from 1 for people: index 4 reads as roll 5.
        text = Replace(text, "{0}", std::to_string(verdict.firstBadRoll + 1));
        text = Replace(text, "{1}", std::to_string(verdict.shownFace));
        return Replace(text, "{2}", std::to_string(verdict.expectedFace));
    }
    return Localization::GetString("Dice NOT verified") + ": " + Localization::GetString(verdict.message);
}
