#pragma once

// The vocabulary of the Ludo rules engine: modes, the set-up of a game, refusals and the events that
// every accepted action produces. The engine itself is Game (Game.h).

#include <array>
#include <cstdint>
#include <variant>
#include <vector>

#include "common/ludo/BoardGeometry.h"

namespace ludo::rules {

// Slots are the server's player positions; slot s plays on seat s of the board geometry.
inline constexpr int kSlotCount = board::kSeatCount;
inline constexpr int kTokenCount = board::kTokensPerSeat;
inline constexpr int kHomePlace = board::kPathLength;  // tokenPlace of a token that is home
inline constexpr int kMaxMoves = 120;                  // moves per player in turbo and ninja games
inline constexpr int kDefaultMissLimit = 5;

enum class Mode {
    kClassic,  // tokens start in the yard; all four home finishes a player; captured tokens go to the yard
    kQuick,    // as classic, but tokens start open on their start squares and the first token home wins
    kScore,    // tokens start open; points per square moved, captures move points; ends on the clock
    kTurbo,    // as score, with a fixed number of moves per player
    kNinja,    // as turbo, with each player's dice dealt at the start
};

constexpr bool HasPoints(Mode m) { return m == Mode::kScore || m == Mode::kTurbo || m == Mode::kNinja; }
constexpr bool HasMoveLimit(Mode m) { return m == Mode::kTurbo || m == Mode::kNinja; }
constexpr bool TokensStartOpen(Mode m) { return m != Mode::kClassic; }
// Where a captured token goes: its yard (tokenPlace 0) or its start square (tokenPlace 1).
constexpr int CaptureReturnPlace(Mode m) { return m == Mode::kClassic || m == Mode::kQuick ? 0 : 1; }
const char* ModeName(Mode m);

struct GameSetup {
    Mode mode = Mode::kClassic;
    std::array<bool, kSlotCount> seated{};  // slots that take part; at least two
    int firstSlot = -1;                     // who rolls first; -1 = the lowest seated slot
    int winners = 1;                    // classic: finishers that end the game (1 ... players - 1); others ignore it
    int movesPerPlayer = 0;             // turbo and ninja: 1 ... kMaxMoves; others ignore it
    int missLimit = kDefaultMissLimit;  // missed turns that remove a player; 0 = never removed
};

enum class Phase {
    kRoll,  // the player in turn must roll
    kMove,  // the player in turn rolled and must choose one of the playable tokens
    kOver,  // the game has ended; Places() holds the result
};

enum class PlayerStatus {
    kEmpty,    // nobody in the slot
    kPlaying,  // takes turns
    kDone,     // takes no more turns: classic and quick finishers (with a place), point modes with all
               // four tokens home or no moves left
    kRemoved,  // left or removed; forfeits (ranked last), and the tokens leave the board
};

enum class Refusal {
    kNone,           // accepted
    kGameOver,       // the game has ended
    kBadSlot,        // no such slot, or nobody plays in it
    kNotInTurn,      // another slot is in turn
    kAlreadyRolled,  // a roll while a move is awaited
    kNotRolled,      // a move before the roll
    kBadToken,       // no such token
    kNotPlayable,    // the token cannot move with this roll
    kBadFace,        // a face outside 1 ... 6
    kDealtDice,      // a chosen face in a ninja game, whose dice are dealt
    kAlreadyRemoved,
};
const char* RefusalName(Refusal r);

enum class SetupError {
    kNone,
    kTooFewPlayers,
    kBadFirstSlot,
    kBadWinners,
    kBadMoves,
    kBadMissLimit,
    kBadPosition,
};
const char* SetupErrorName(SetupError e);

// A set of a player's tokens (as a bit mask: bit t = token t).
struct TokenSet {
    std::uint8_t bits = 0;
    bool Has(int token) const { return (bits >> token) & 1u; }
    bool Empty() const { return bits == 0; }
    int Count() const { return __builtin_popcount(bits); }
    void Add(int token) { bits = static_cast<std::uint8_t>(bits | (1u << token)); }
    // The tokens in increasing order, written to `out`; returns how many.
    int List(std::array<int, kTokenCount>& out) const;
    friend bool operator==(TokenSet, TokenSet) = default;
};

// Events: what an accepted action did, in order. Token positions are tokenPlace values (0 = yard,
// 57 = home).
struct TurnStarted {
    int slot;
    bool extraRoll;  // the same player rolls again after a 6, a capture or a token home
    int turnNumber;  // counts every roll opportunity of the game, from 1
};
struct Rolled {
    int slot;
    int face;
    TokenSet playable;  // empty when no move exists (or on a third 6)
};
enum class TurnEndReason {
    kMoved,       // a move without a bonus roll
    kNoMove,      // the roll has no playable token
    kThirdSix,    // the third 6 in a row stands for nothing
    kMissed,      // the turn's time ran out
    kRemoved,     // the player in turn was removed
    kOutOfMoves,  // turbo and ninja: the bonus roll has no move left to use
    kFinished,    // the player in turn finished
};
struct TurnEnded {
    int slot;
    TurnEndReason reason;
};
struct TokenMoved {
    int slot;
    int token;
    int from;
    int to;
};
struct TokenCaptured {
    int slot;  // the captured token's owner
    int token;
    int from;    // where it was captured
    int to;      // where it went: 0 (yard) or 1 (start square)
    int bySlot;  // the capturing player
    int points;  // points moved from the victim to the capturer (point modes; 0 otherwise)
};
struct TokenHome {
    int slot;
    int token;
};
struct PointsChanged {
    int slot;
    int delta;
    int total;
};
struct TurnMissed {
    int slot;
    int misses;  // missed turns of this player so far
};
struct PlayerRemoved {
    int slot;
};
struct PlayerFinished {
    int slot;
    int place;  // classic and quick: the finishing place
};
struct GameOver {
    std::array<int, kSlotCount> places;  // per slot, 1 = first; 0 for empty slots
};

using Event = std::variant<TurnStarted, Rolled, TurnEnded, TokenMoved, TokenCaptured, TokenHome, PointsChanged,
                           TurnMissed, PlayerRemoved, PlayerFinished, GameOver>;
using Events = std::vector<Event>;

}  // namespace ludo::rules
