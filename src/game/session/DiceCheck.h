#pragma once

// The client's check of the dice of an online game. The server commits to a secret seed before
// the game ("diceCommit" in "Info" and "CollectBoot"), takes this device's seed with the first room
// request, publishes the seeds of every seat when the game starts ("diceSeeds") and reveals the
// secret with the result ("diceSeed" in "winner"). Each roll ("dnu") carries its number ("rn"). At
// the result the check recomputes every roll this device saw (common/ludo/DiceProof.h).
//
//     DiceCheck::BeginVisit();                 // a new table: a fresh seed, nothing seen yet
//     params.SetUtfString("clientSeed", DiceCheck::clientSeed());
//     DiceCheck::ReadDiceKeys(infoParams);     // "Info", "CollectBoot"
//     DiceCheck::NoteRoll(dnuParams);          // "dnu"
//     DiceCheck::CheckResult(winnerParams);    // "winner": sets the verdict the result screen shows

#include <string>
#include <vector>

#include "common/ludo/DiceProof.h"
#include "platform/gameserver/Params.h"

class DiceCheck {
  public:
    enum class State {
        kUnchecked,  // no result yet, or a server without committed dice
        kVerified,
        kFailed,
    };

    // A new visit to a table: a fresh random seed for this device and an empty record.
    static void BeginVisit();
    // The seed this device sends (32 hex digits).
    static const std::string& clientSeed() { return clientSeed_; }
    // True once, for the first room request of the visit.
    static bool TakeSeedToSend();

    static void ReadDiceKeys(const gs::Params& params);
    static void NoteRoll(const gs::Params& params);
    static void CheckResult(const gs::Params& params);

    static State state() { return state_; }
    // One sentence for the result screen, in the current language.
    static std::string VerdictText();
    // The verdict's details (the first roll that does not match), for tests and the log.
    static const ludo::dice_proof::Verdict& verdict() { return verdict_; }

    // Checks a recorded game (a replay): every roll of the proof.
    static ludo::dice_proof::Verdict CheckProof(const ludo::dice_proof::GameProof& proof);
    // The verdict as a sentence for people, in the current language.
    static std::string TextOf(const ludo::dice_proof::Verdict& verdict, bool hadCommitment);

  private:
    static inline std::string clientSeed_;
    static inline bool seedSent_ = false;
    static inline std::string commitment_;
    static inline bool commitmentChanged_ = false;
    static inline std::vector<ludo::dice_proof::SeatSeed> seeds_;
    static inline std::vector<ludo::dice_proof::SeenRoll> seen_;
    static inline State state_ = State::kUnchecked;
    static inline ludo::dice_proof::Verdict verdict_;
};
