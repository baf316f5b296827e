#pragma once

// The money of a game on the ledger, run on the store's thread. Entry fees move from the players' purses
// (deposit first, then winnings) to the house's pot; a bot's seat is staked by the house from its
// commission account. At the end the pot goes to the winners' withdrawable winnings and the rest to the
// commission account (which also takes back what bots won). Every movement is its own balanced
// transaction under the game's id; the payout is one database transaction, so it happens whole or not.

#include <cstdint>
#include <vector>

#include "server/game/TableHost.h"
#include "server/store/Store.h"

namespace server::game {

// One outcome per charge, in order. A player whose purses do not cover the fee pays nothing.
std::vector<FeeOutcome> CollectFees(store::Store& store, const std::string& gameId,
                                    const std::vector<FeeCharge>& charges, int64_t now);

// Pays the prizes and the house's share and counts the game in the players' statistics. False when the
// store failed (nothing was written).
bool PayOut(store::Store& store, const PayoutJob& job, int64_t now);

// Gives paid fees back to the purses they came from. False when the store failed.
bool Refund(store::Store& store, const RefundJob& job, int64_t now);

// For a start after a crash: every game whose pot still holds money no longer runs, so each of its fees goes
// back to the purses it came from (the house's bot stakes to the commission account), marked "interrupted"
// in the ledger, with a notice to each refunded player — one transaction per game. Returns how many games
// were refunded, or -1 when the store failed. Call before any table opens.
int RefundInterruptedGames(store::Store& store, int64_t now);

// "Your entry fee of ₹25 for an interrupted game was refunded."
std::string InterruptedRefundNotice(int64_t paise);

}  // namespace server::game
