/*
 * Turns a pot and the finishing places into whole-paise prizes per slot. A prize is worked out for
 * each place first, then tied players split the sum of the places they cover equally, and the
 * house gets the remainder.
 */
#include "server/game/Prizes.h"

#include <algorithm>
#include <cmath>

namespace server::game {

using ludo::rules::kSlotCount;

int64_t PrizePool(int64_t potPaise, double commissionPercent) {
    // Rounded up to a whole paisa: 10% of 1005 is 100.5, so the commission is 101 and the pool
    // 904.
    const auto commission = static_cast<int64_t>(std::ceil(static_cast<double>(potPaise) * commissionPercent / 100.0));
    // The cap keeps the pool at zero or more when the percentage is above 100.
    return potPaise - std::min(commission, potPaise);
}

PrizeSplit SplitPot(int64_t potPaise, const std::array<int, kSlotCount>& places, const PrizeRule& rule) {
    // The prize of each place 1 ... winners.
    std::vector<int64_t> placePrize(static_cast<size_t>(std::max(rule.winners, 0)), 0);
    if (!rule.fixedPaise.empty()) {
        for (size_t p = 0; p < placePrize.size() && p < rule.fixedPaise.size(); ++p) placePrize[p] = rule.fixedPaise[p];
    } else {
        const int64_t pool = PrizePool(potPaise, rule.commissionPercent);
        for (size_t p = 0; p < placePrize.size() && p < rule.sharePercent.size(); ++p) {
            placePrize[p] = static_cast<int64_t>(std::floor(static_cast<double>(pool) * rule.sharePercent[p] / 100.0));
        }
    }
    PrizeSplit split;
    int64_t paid = 0;
    for (int s = 0; s < kSlotCount; ++s) {
        const int place = places[s];
        if (place <= 0) continue;
        int tied = 0;
        for (int o = 0; o < kSlotCount; ++o) tied += places[o] == place ? 1 : 0;
        // The tied players take up places place ... place + tied - 1.
        int64_t shared = 0;
        // Places beyond the prize list add nothing: with prizes 600 and 300, three tied firsts
        // share 900 and get 300 each.
        for (int p = place; p < place + tied; ++p) {
            if (p <= static_cast<int>(placePrize.size())) shared += placePrize[static_cast<size_t>(p - 1)];
        }
        split.prize[s] = shared / tied;
        paid += split.prize[s];
    }
    split.house = potPaise - paid;
    return split;
}

}  // namespace server::game
