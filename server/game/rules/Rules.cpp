/*
 * Lists the members of a token set and turns modes, refusals and set-up errors into fixed English
 * text for display or logs.
 */
#include "server/game/rules/Rules.h"

namespace ludo::rules {

// Writes only the first n entries and leaves the rest of `out` as they were, so callers must stop
// at the returned count. Bits 0 and 2 set give 0, 2 and the result 2.
int TokenSet::List(std::array<int, kTokenCount>& out) const {
    int n = 0;
    for (int t = 0; t < kTokenCount; ++t)
        if (Has(t)) out[n++] = t;
    return n;
}

const char* ModeName(Mode m) {
    switch (m) {
        case Mode::kClassic:
            return "classic";
        case Mode::kQuick:
            return "quick";
        case Mode::kScore:
            return "score";
        case Mode::kTurbo:
            return "turbo";
        case Mode::kNinja:
            return "ninja";
    }
    // Reached only by a value outside the enumerators. Without a default case, compilers can warn
    // when a new mode lacks a name here.
    return "?";
}

// The texts are string literals: they live as long as the program, and callers must not free them.
const char* RefusalName(Refusal r) {
    switch (r) {
        case Refusal::kNone:
            return "accepted";
        case Refusal::kGameOver:
            return "the game is over";
        case Refusal::kBadSlot:
            return "no player in that slot";
        case Refusal::kNotInTurn:
            return "not in turn";
        case Refusal::kAlreadyRolled:
            return "already rolled";
        case Refusal::kNotRolled:
            return "no roll yet";
        case Refusal::kBadToken:
            return "no such token";
        case Refusal::kNotPlayable:
            return "token not playable";
        case Refusal::kBadFace:
            return "face out of range";
        case Refusal::kDealtDice:
            return "the dice are dealt";
        case Refusal::kAlreadyRemoved:
            return "player already removed";
    }
    return "?";
}

// A new SetupError needs its own case here, or it is shown as "?".
const char* SetupErrorName(SetupError e) {
    switch (e) {
        case SetupError::kNone:
            return "valid";
        case SetupError::kTooFewPlayers:
            return "fewer than two players";
        case SetupError::kBadFirstSlot:
            return "first slot not seated";
        case SetupError::kBadWinners:
            return "winners out of range";
        case SetupError::kBadMoves:
            return "moves per player out of range";
        case SetupError::kBadMissLimit:
            return "negative miss limit";
        case SetupError::kBadPosition:
            return "invalid position";
    }
    return "?";
}

}  // namespace ludo::rules
