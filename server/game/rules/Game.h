#pragma once

// The Ludo rules engine: a pure, deterministic state machine. Every action names the acting slot,
// is checked against the state, and either changes nothing (a Refusal) or changes the state and
// appends what happened to the caller's event list. The engine never draws randomness itself: the
// dice come in through a FaceSource, the player's choice as a token number, and the clock as EndNow.
//
// A turn: the player in turn rolls (Roll); when the roll allows no move, or is the third 6 in a row,
// the turn passes at once; otherwise the player moves one of the playable tokens (Move). A 6, a
// capture or a token reaching home gives the same player another roll. A turn whose time runs out is
// missed (MissTurn); after `missLimit` misses the player is removed.
//
// Value semantics: copying a Game copies the whole state (under a kilobyte, no heap).

#include <array>
#include <optional>
#include <span>

#include "server/game/rules/Dice.h"
#include "server/game/rules/Rules.h"

namespace ludo::rules {

// A position to start from (tests, puzzles, restoring a saved game). Unset parts mean the mode's start.
struct Position {
    // tokenPlace per slot and token; -1 = the mode's start (0 in classic, 1 in the other modes).
    std::array<std::array<int, kTokenCount>, kSlotCount> tokens{
        {{-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}}};
    std::array<int, kSlotCount> points{};     // point modes
    std::array<int, kSlotCount> movesUsed{};  // turbo and ninja
    std::array<int, kSlotCount> misses{};
    // Ninja: the dealt dice per slot (exactly movesPerPlayer faces); empty = dealt from the source.
    std::array<std::vector<int>, kSlotCount> dealt;
    int turnSlot = -1;  // -1 = the set-up's first slot
};

// One token as the server's token state record carries it, seen by the player in slot `viewer`.
struct TokenView {
    int tokenId = 0;
    int tokenPlace = 0;
    bool isOpen = false;
    bool isSafe = false;
    bool home = false;
    int moveCount = 0;   // squares it moves with the current roll (0 when not playable)
    int boardIndex = 0;  // square number on the viewer's board (board::kYardIndex in the yard)
    int tokenCurrentIndex = 0;
};

class Game {
  public:
    // Checks a set-up; kNone when Start would accept it.
    static SetupError Check(const GameSetup& setup);

    // A new game. Ninja games deal every player's dice from `dealer` now; other modes do not touch it.
    // Appends the first TurnStarted to `events`. Empty when the set-up is refused (see Check).
    static std::optional<Game> Start(const GameSetup& setup, FaceSource& dealer, Events& events);
    // A game from a given position (dealt dice taken from the position where given, else from
    // `dealer`). Empty when the set-up or the position is invalid.
    static std::optional<Game> Resume(const GameSetup& setup, const Position& position, FaceSource& dealer,
                                      Events& events, SetupError* error = nullptr);

    // Actions. Each returns kNone and appends events, or returns the refusal and changes nothing.
    // Roll for `slot`: the next dealt die in ninja games, otherwise one face drawn from `dice`.
    Refusal Roll(int slot, FaceSource& dice, Events& events);
    // Roll a chosen face (the admin dice); refused in ninja games.
    Refusal RollFace(int slot, int face, Events& events);
    // Move `token` of `slot` by the current roll (a 6 opens a token from the yard).
    Refusal Move(int slot, int token, Events& events);
    // The turn of `slot` ran out before it rolled or moved. In turbo and ninja games a miss before the
    // roll uses up one move (ninja: the next dealt die is discarded).
    Refusal MissTurn(int slot, Events& events);
    // `slot` leaves the game (or is removed). A classic or quick finisher keeps the place won.
    Refusal Remove(int slot, Events& events);
    // The game's clock ran out: the game ends now and places are given.
    Refusal EndNow(Events& events);

    // Queries.
    const GameSetup& setup() const { return setup_; }
    Mode mode() const { return setup_.mode; }
    Phase phase() const { return phase_; }
    bool IsOver() const { return phase_ == Phase::kOver; }
    int turnSlot() const { return turn_; }     // the slot in turn (the last one when over)
    bool extraRoll() const { return extra_; }  // the current turn is a bonus roll
    int turnNumber() const { return turnNumber_; }
    int face() const { return face_; }  // the roll awaiting a move; 0 in the roll phase
    int sixesInRow() const { return sixes_; }
    TokenSet playable() const { return playable_; }

    // The tokens of `slot` that could move with `face` (whoever is in turn).
    TokenSet PlayableFor(int slot, int face) const;
    // Squares token `token` of the player in turn moves with the current roll: 1 when it opens from
    // the yard, the face when it moves, 0 when it is not playable (or in the roll phase).
    int StepsFor(int token) const;

    PlayerStatus status(int slot) const { return players_[slot].status; }
    bool IsSeated(int slot) const { return players_[slot].status != PlayerStatus::kEmpty; }
    int tokenPlace(int slot, int token) const { return players_[slot].tokens[token]; }
    bool IsOpen(int slot, int token) const { return players_[slot].tokens[token] > 0; }
    // The board square of a token in the server's frame (slot s on seat s).
    int BoardIndex(int slot, int token) const { return board::PlaceOnPath(slot, players_[slot].tokens[token]); }
    TokenView View(int slot, int token, int viewer) const;
    int TokensHome(int slot) const;
    // Sum of the tokenPlace values of a player's tokens: how far it has come.
    int Progress(int slot) const;

    int points(int slot) const { return players_[slot].points; }
    int misses(int slot) const { return players_[slot].misses; }
    int movesUsed(int slot) const { return players_[slot].movesUsed; }
    // Turbo and ninja: moves left; 0 in other modes.
    int MovesLeft(int slot) const;
    // Ninja: the dealt dice of `slot`, in order; the first movesUsed(slot) are used up. Empty otherwise.
    std::span<const std::uint8_t> DealtDice(int slot) const;

    // Places per slot (1 = first, equal places for ties; 0 for empty slots): the result once the game
    // is over, the standing so far while it runs.
    std::array<int, kSlotCount> Places() const;

    int SeatedCount() const;

  private:
    struct Player {
        PlayerStatus status = PlayerStatus::kEmpty;
        std::array<int, kTokenCount> tokens{};
        int points = 0;
        int misses = 0;
        int movesUsed = 0;
        int place = 0;         // classic and quick: finishing place, 0 while unfinished
        int removedOrder = 0;  // 1 for the first player removed, 2 for the next, ...
        std::array<std::uint8_t, kMaxMoves> dealt{};
    };

    Game() = default;

    Refusal CheckTurn(int slot) const;
    void ApplyRoll(int face, Events& events);
    void StartTurn(int slot, bool extra, Events& events);
    void PassTurn(TurnEndReason reason, Events& events);
    bool TakesTurns(int slot) const;
    bool EndIfDecided(Events& events);
    void Finish(Events& events);
    std::array<int, kSlotCount> ComputePlaces() const;
    int CaptureVictim(int slot, int landingPlace, int* victimToken) const;
    void AddPoints(int slot, int delta, Events& events);

    GameSetup setup_;
    std::array<Player, kSlotCount> players_{};
    Phase phase_ = Phase::kRoll;
    int turn_ = 0;
    bool extra_ = false;
    int turnNumber_ = 0;
    int face_ = 0;
    int sixes_ = 0;
    TokenSet playable_;
    int finished_ = 0;  // classic and quick places given
    int removed_ = 0;
    std::array<int, kSlotCount> finalPlaces_{};
};

}  // namespace ludo::rules
