#pragma once

// The token choice of a computer player that plays like a fair average person: it likes captures,
// bringing a token home, opening a token and getting out of reach of opponents, dislikes stopping
// where an opponent can hit it, and now and then just plays any token.

#include "server/game/rules/Game.h"
#include "server/game/rules/SeededRandom.h"

namespace ludo::rules {

// The token the player in turn moves with the current roll; -1 when the game awaits no move.
// Deterministic for a given game and generator state.
int ChooseToken(const Game& game, SeededRandom& random);

// How much the bot likes moving `token` of the player in turn with the current roll, before any
// randomness; exposed for tests. Higher is better.
int ScoreMove(const Game& game, int token);

// True when some opponent token of `slot` on the ring could reach ring square `place` with one roll.
bool IsThreatened(const Game& game, int slot, int place);

}  // namespace ludo::rules
