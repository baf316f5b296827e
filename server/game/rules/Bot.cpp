#include "server/game/rules/Bot.h"

namespace ludo::rules {
namespace {

// Preferences of the average player, in points of liking.
constexpr int kCapture = 90;
constexpr int kReachHome = 80;
constexpr int kOpen = 55;
constexpr int kEscape = 35;  // leaves a threatened square for one out of reach
constexpr int kIntoHomeColumn = 30;
constexpr int kOntoSafe = 15;
constexpr int kIntoDanger = -40;   // stops where an opponent can hit it
constexpr int kNoise = 25;         // random liking added to every choice
constexpr int kCarelessInTen = 1;  // one move in ten is any playable token

bool IsOpponent(const Game& game, int slot, int other) {
    const PlayerStatus st = game.status(other);
    return other != slot && st != PlayerStatus::kEmpty && st != PlayerStatus::kRemoved;
}

// Opponent tokens on ring square `place`.
int OpponentsOn(const Game& game, int slot, int place) {
    int count = 0;
    for (int o = 0; o < kSlotCount; ++o) {
        if (!IsOpponent(game, slot, o)) continue;
        const int crossing = board::TokenPlaceOnPath(o, place);
        if (crossing < 1) continue;
        for (int t = 0; t < kTokenCount; ++t) count += game.tokenPlace(o, t) == crossing ? 1 : 0;
    }
    return count;
}

}  // namespace

bool IsThreatened(const Game& game, int slot, int place) {
    if (!board::IsRingPlace(place) || board::IsSafePlace(place)) return false;
    for (int o = 0; o < kSlotCount; ++o) {
        if (!IsOpponent(game, slot, o)) continue;
        // An opponent token reaches the square with one roll from the six tokenPlaces before the one at
        // which its path crosses the square; a square its path never crosses (the one behind its start
        // square) it cannot reach at all.
        const int crossing = board::TokenPlaceOnPath(o, place);
        if (crossing < 1) continue;
        for (int t = 0; t < kTokenCount; ++t) {
            const int p = game.tokenPlace(o, t);
            if (p >= 1 && p < crossing && p >= crossing - 6) return true;
        }
    }
    return false;
}

int ScoreMove(const Game& game, int token) {
    const int slot = game.turnSlot();
    const int steps = game.StepsFor(token);
    if (steps == 0) return 0;
    const int from = game.tokenPlace(slot, token);
    const int to = from + steps;
    const int fromPlace = board::PlaceOnPath(slot, from);
    const int toPlace = board::PlaceOnPath(slot, to);
    int score = to / 4;  // a little preference for the token that is further on
    if (from == 0) score += kOpen;
    if (to == board::kPathLength) score += kReachHome;
    if (to > board::kLastRingPlace && from <= board::kLastRingPlace && to < board::kPathLength)
        score += kIntoHomeColumn;
    if (board::IsRingPlace(toPlace)) {
        if (board::IsSafePlace(toPlace)) {
            score += kOntoSafe;
        } else if (OpponentsOn(game, slot, toPlace) == 1) {
            score += kCapture;
        } else if (IsThreatened(game, slot, toPlace)) {
            score += kIntoDanger;
        }
    }
    const bool leavesDanger = from > 0 && IsThreatened(game, slot, fromPlace);
    const bool arrivesSafe = !board::IsRingPlace(toPlace) || !IsThreatened(game, slot, toPlace);
    if (leavesDanger && arrivesSafe) score += kEscape;
    return score;
}

int ChooseToken(const Game& game, SeededRandom& random) {
    if (game.phase() != Phase::kMove) return -1;
    std::array<int, kTokenCount> tokens{};
    const int n = game.playable().List(tokens);
    if (n == 1) return tokens[0];
    if (static_cast<int>(random.Below(10)) < kCarelessInTen) return tokens[random.Below(static_cast<std::uint32_t>(n))];
    int best = tokens[0];
    int bestScore = 0;
    for (int i = 0; i < n; ++i) {
        const int score = ScoreMove(game, tokens[i]) + static_cast<int>(random.Below(kNoise));
        if (i == 0 || score > bestScore) {
            best = tokens[i];
            bestScore = score;
        }
    }
    return best;
}

}  // namespace ludo::rules
