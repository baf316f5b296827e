#pragma once

// A recorded game as the replay plays it: the seats, the steps (each roll, move, capture, token home,
// missed turn, removal and finish), the result and the dice's proof, read from the server's record
// (JSON with a version field; records of any version up to kReplayVersion are read). The state after
// any number of steps is computed from the start, so stepping back and forth needs no undo.
//
//     std::string error;
//     auto replay = ReplayRecord::Parse(text, &error);
//     ReplayState s = replay->StateAfter(12);     // tokens after the first 12 steps
//     std::string line = replay->StepText(11);    // "Asha rolled 6"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "common/ludo/DiceProof.h"

inline constexpr int kReplayVersion = 1;

struct ReplaySeat {
    int slot = 0;
    std::string name;
    std::string nick;
    int avatar = 0;
    bool bot = false;
};

struct ReplayStep {
    enum class Kind { kRoll, kMove, kCapture, kHome, kMiss, kRemove, kFinish, kOver };
    Kind kind = Kind::kRoll;
    int slot = 0;
    int token = 0;
    int face = 0;        // rolls
    int rollNumber = -1;  // rolls of the committed dice
    int to = 0;          // moves and captures: the token's new place (0 = yard)
    int by = -1;         // captures: the capturing slot
    int value = 0;       // misses: the count; finishes: the place
};

struct ReplayState {
    std::array<std::array<int, 4>, 4> tokens{};  // per slot, per token: steps along the path (0 = yard)
    std::array<bool, 4> removed{};
    std::array<int, 4> places{};  // finishing places known so far
    int lastRollSlot = -1;
    int lastFace = 0;
};

class ReplayRecord {
  public:
    static std::optional<ReplayRecord> Parse(const std::string& text, std::string* error);

    const std::string& gameId() const { return gameId_; }
    const std::string& mode() const { return mode_; }
    int version() const { return version_; }
    const std::vector<ReplaySeat>& seats() const { return seats_; }
    const std::vector<ReplayStep>& steps() const { return steps_; }
    // The recorded result: per slot, the place (1 = first) and the prize in paise.
    const std::array<int, 4>& places() const { return places_; }
    const std::array<long long, 4>& prizesPaise() const { return prizes_; }
    // The dice's record, when the game was played on committed dice.
    const std::optional<ludo::dice_proof::GameProof>& dice() const { return dice_; }

    // The state after the first `count` steps (clamped to the steps there are).
    ReplayState StateAfter(std::size_t count) const;
    // What step `index` shows, in English (the screens translate the parts).
    std::string StepText(std::size_t index) const;
    // The seat of a slot; null when the slot had no player.
    const ReplaySeat* SeatOf(int slot) const;

  private:
    std::string gameId_;
    std::string mode_;
    int version_ = 0;
    std::vector<ReplaySeat> seats_;
    std::vector<ReplayStep> steps_;
    std::array<int, 4> places_{};
    std::array<long long, 4> prizes_{};
    std::optional<ludo::dice_proof::GameProof> dice_;
};
