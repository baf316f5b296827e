#pragma once

// How a finished game's pot is shared: the house keeps the table's commission, and the prize places share
// the rest by percentages (tables) or get fixed prizes (contests). Everything is in integer paise; what
// rounding leaves over goes to the house, so prizes never add up to more than the pool.

#include <array>
#include <cstdint>
#include <vector>

#include "server/game/rules/Rules.h"

namespace server::game {

struct PrizeRule {
    double commissionPercent = 0;
    int winners = 1;                   // prize places (1 ... participants - 1)
    std::vector<double> sharePercent;  // of the pool after commission, per prize place
    // Contests: fixed prizes per place, paid whatever the pot holds (the house makes up a shortfall).
    // When not empty it replaces commissionPercent and sharePercent.
    std::vector<int64_t> fixedPaise;
};

struct PrizeSplit {
    std::array<int64_t, ludo::rules::kSlotCount> prize{};  // per slot
    int64_t house = 0;  // pot minus the prizes: commission and rounding; negative when the house tops up
};

// `places` per slot as the rules engine gives them (1 = first, equal values for ties, 0 for no player).
// Players sharing a place share the prizes of the places they take up (two tied firsts of a one-winner
// game get half the first prize each).
PrizeSplit SplitPot(int64_t potPaise, const std::array<int, ludo::rules::kSlotCount>& places, const PrizeRule& rule);

// The pool the prize places share: the pot less the commission (whole paise, rounded down for the players).
int64_t PrizePool(int64_t potPaise, double commissionPercent);

}  // namespace server::game
