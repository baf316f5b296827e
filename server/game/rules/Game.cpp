/*
 * Runs one Ludo game as a state machine that alternates between awaiting a roll and awaiting a
 * move until it is over. Roll and RollFace both end in ApplyRoll, which either passes the turn or
 * stores the face and the playable tokens for Move. Move applies the step, settles captures,
 * points and finishes, then starts a bonus turn or passes on. PassTurn consults EndIfDecided
 * before looking for the next player, so GameOver takes the place of a further TurnStarted. The
 * actions test for refusals before they change the game's state.
 */
#include "server/game/rules/Game.h"

namespace ludo::rules {
namespace {

bool ValidSlot(int slot) { return slot >= 0 && slot < kSlotCount; }
bool ValidFace(int face) { return face >= 1 && face <= 6; }

// Appends an event, building the list's entry as that alternative directly (copying a whole
// variant in costs more).
template <class T>
void Emit(Events& events, const T& event) {
    std::get<T>(events.emplace_back(std::in_place_type<T>)) = event;
}

}  // namespace

SetupError Game::Check(const GameSetup& setup) {
    int seated = 0;
    for (bool s : setup.seated) seated += s ? 1 : 0;
    if (seated < 2) return SetupError::kTooFewPlayers;
    // The range test comes first because firstSlot indexes seated; -1 skips both tests and leaves
    // the choice to Resume.
    if (setup.firstSlot != -1 && (!ValidSlot(setup.firstSlot) || !setup.seated[setup.firstSlot]))
        return SetupError::kBadFirstSlot;
    // One player must be left over when the last winner finishes: with four seated, winners may be
    // 1 to 3; with two, only 1.
    if (setup.mode == Mode::kClassic && (setup.winners < 1 || setup.winners > seated - 1))
        return SetupError::kBadWinners;
    if (HasMoveLimit(setup.mode) && (setup.movesPerPlayer < 1 || setup.movesPerPlayer > kMaxMoves))
        return SetupError::kBadMoves;
    if (setup.missLimit < 0) return SetupError::kBadMissLimit;
    return SetupError::kNone;
}

std::optional<Game> Game::Start(const GameSetup& setup, FaceSource& dealer, Events& events) {
    return Resume(setup, Position{}, dealer, events);
}

// Fills a local Game and hands it out only when no check failed, so a refused position leaves
// events untouched. The dealer may already have dealt faces to earlier slots by then. When error
// is given it is written on success too, with kNone.
std::optional<Game> Game::Resume(const GameSetup& setup, const Position& position, FaceSource& dealer, Events& events,
                                 SetupError* error) {
    SetupError e = Check(setup);
    const Mode mode = setup.mode;
    Game g;
    g.setup_ = setup;
    for (int s = 0; s < kSlotCount && e == SetupError::kNone; ++s) {
        if (!setup.seated[s]) continue;
        Player& p = g.players_[s];
        p.status = PlayerStatus::kPlaying;
        for (int t = 0; t < kTokenCount; ++t) {
            int place = position.tokens[s][t];
            if (place == -1) place = TokensStartOpen(mode) ? 1 : 0;
            // Point modes have no yard: a token is never behind its start square.
            if (place < 0 || place > kHomePlace || (HasPoints(mode) && place == 0)) e = SetupError::kBadPosition;
            p.tokens[t] = place;
        }
        if (HasPoints(mode)) p.points = position.points[s];
        if (HasMoveLimit(mode)) p.movesUsed = position.movesUsed[s];
        p.misses = position.misses[s];
        if (p.points < 0 || p.movesUsed < 0 || p.movesUsed > setup.movesPerPlayer || p.misses < 0 ||
            (setup.missLimit > 0 && p.misses >= setup.missLimit))
            e = SetupError::kBadPosition;
        if (mode == Mode::kNinja) {
            const auto& given = position.dealt[s];
            // The size test guards given[i] below: on a mismatch e is set and the deal loop does
            // not run. Without given dice, each seated slot in turn draws movesPerPlayer faces
            // from the dealer.
            if (!given.empty() && static_cast<int>(given.size()) != setup.movesPerPlayer) e = SetupError::kBadPosition;
            for (int i = 0; i < setup.movesPerPlayer && e == SetupError::kNone; ++i) {
                const int face = given.empty() ? dealer.NextFace() : given[i];
                if (!ValidFace(face)) e = SetupError::kBadPosition;
                p.dealt[i] = static_cast<std::uint8_t>(face);
            }
        }
    }
    int turn = position.turnSlot != -1 ? position.turnSlot : setup.firstSlot;
    if (turn == -1)
        for (turn = 0; turn < kSlotCount && !setup.seated[turn];) ++turn;
    // ValidSlot protects the index, since turnSlot comes unchecked from the position. The search
    // above finds a slot whenever Check passed, because at least two are then seated.
    if (e == SetupError::kNone && (!ValidSlot(turn) || !setup.seated[turn])) e = SetupError::kBadPosition;
    if (error) *error = e;
    if (e != SetupError::kNone) return std::nullopt;

    // Players already through take no turns; classic and quick finishers are placed in slot order.
    for (int s = 0; s < kSlotCount; ++s) {
        if (!setup.seated[s]) continue;
        const int home = g.TokensHome(s);
        // Quick needs one token home, the other modes all four. Finishers found here get their
        // place without a PlayerFinished event.
        const bool finished = mode == Mode::kQuick ? home > 0 : home == kTokenCount;
        if (finished && !HasPoints(mode)) {
            g.players_[s].place = ++g.finished_;
            g.players_[s].status = PlayerStatus::kDone;
        } else if (finished || (HasMoveLimit(mode) && g.MovesLeft(s) == 0)) {
            g.players_[s].status = PlayerStatus::kDone;
        }
    }
    g.turn_ = turn;
    // A position may already be decided, such as a quick game with a token home; then GameOver is
    // the only event and the returned game is over. Otherwise somebody is still playing, so the
    // search below finds a player when the given one takes no turns.
    if (!g.EndIfDecided(events)) {
        if (!g.TakesTurns(turn)) {
            for (int i = 1; i <= kSlotCount; ++i) {
                turn = (g.turn_ + i) % kSlotCount;
                if (g.TakesTurns(turn)) break;
            }
        }
        g.StartTurn(turn, false, events);
    }
    return g;
}

Refusal Game::CheckTurn(int slot) const {
    if (phase_ == Phase::kOver) return Refusal::kGameOver;
    if (!ValidSlot(slot) || players_[slot].status == PlayerStatus::kEmpty) return Refusal::kBadSlot;
    if (slot != turn_) return Refusal::kNotInTurn;
    return Refusal::kNone;
}

Refusal Game::Roll(int slot, FaceSource& dice, Events& events) {
    if (const Refusal r = CheckTurn(slot); r != Refusal::kNone) return r;
    if (phase_ == Phase::kMove) return Refusal::kAlreadyRolled;
    const Player& p = players_[slot];
    // Ninja leaves dice untouched: movesUsed is the index of the next dealt die, and ApplyRoll
    // advances it. The index stays inside the dealt faces because a player without moves left is
    // set to kDone and gets no turn.
    const int face = setup_.mode == Mode::kNinja ? p.dealt[p.movesUsed] : dice.NextFace();
    if (!ValidFace(face)) return Refusal::kBadFace;
    ApplyRoll(face, events);
    return Refusal::kNone;
}

Refusal Game::RollFace(int slot, int face, Events& events) {
    if (const Refusal r = CheckTurn(slot); r != Refusal::kNone) return r;
    if (phase_ == Phase::kMove) return Refusal::kAlreadyRolled;
    if (setup_.mode == Mode::kNinja) return Refusal::kDealtDice;
    if (!ValidFace(face)) return Refusal::kBadFace;
    ApplyRoll(face, events);
    return Refusal::kNone;
}

void Game::ApplyRoll(int face, Events& events) {
    Player& p = players_[turn_];
    // The roll uses up the move, not the step that follows, so a third 6 or a roll without a
    // playable token costs one too.
    if (HasMoveLimit(setup_.mode)) ++p.movesUsed;
    // The count carries over bonus turns, as StartTurn clears it only for a new turn. Rolling 6,
    // 6, 6 ends the turn before the third is played; 6, then 3 with a capture, then 6 leaves the
    // count at 1.
    sixes_ = face == 6 ? sixes_ + 1 : 0;
    if (sixes_ == 3) {
        Emit(events, Rolled{turn_, face, TokenSet{}});
        PassTurn(TurnEndReason::kThirdSix, events);
        return;
    }
    const TokenSet playable = PlayableFor(turn_, face);
    Emit(events, Rolled{turn_, face, playable});
    if (playable.Empty()) {
        PassTurn(TurnEndReason::kNoMove, events);
        return;
    }
    phase_ = Phase::kMove;
    face_ = face;
    playable_ = playable;
}

TokenSet Game::PlayableFor(int slot, int face) const {
    TokenSet set;
    if (!ValidSlot(slot) || !ValidFace(face)) return set;
    const Player& p = players_[slot];
    for (int t = 0; t < kTokenCount; ++t) {
        const int place = p.tokens[t];
        // A yard token needs a 6, and others must not overshoot home. With home at 57, a token on
        // 54 can use 1 to 3, and one already home can use nothing.
        if (place == 0 ? face == 6 : place < kHomePlace && place + face <= kHomePlace) set.Add(t);
    }
    return set;
}

int Game::StepsFor(int token) const {
    if (phase_ != Phase::kMove || token < 0 || token >= kTokenCount || !playable_.Has(token)) return 0;
    return players_[turn_].tokens[token] == 0 ? 1 : face_;
}

// Finds the lone opposing token on the landing square. Two or more there, of one opponent or
// several, protect each other and give -1. victimToken is written while counting, so it is
// meaningful only when the result is a slot. Tokens of players who are done can still be captured.
int Game::CaptureVictim(int slot, int landingPlace, int* victimToken) const {
    if (board::IsSafePlace(landingPlace)) return -1;
    int count = 0;
    int victim = -1;
    for (int o = 0; o < kSlotCount; ++o) {
        const PlayerStatus st = players_[o].status;
        if (o == slot || st == PlayerStatus::kEmpty || st == PlayerStatus::kRemoved) continue;
        // The tokenPlace at which this opponent's path crosses the landing square (-1: it never does).
        const int crossing = board::TokenPlaceOnPath(o, landingPlace);
        if (crossing < 1) continue;
        for (int t = 0; t < kTokenCount; ++t) {
            if (players_[o].tokens[t] == crossing) {
                ++count;
                victim = o;
                *victimToken = t;
            }
        }
    }
    return count == 1 ? victim : -1;
}

Refusal Game::Move(int slot, int token, Events& events) {
    if (const Refusal r = CheckTurn(slot); r != Refusal::kNone) return r;
    if (phase_ != Phase::kMove) return Refusal::kNotRolled;
    if (token < 0 || token >= kTokenCount) return Refusal::kBadToken;
    if (!playable_.Has(token)) return Refusal::kNotPlayable;

    const Mode mode = setup_.mode;
    Player& p = players_[slot];
    // Saved because face_ is cleared before the bonus test at the end needs it.
    const int face = face_;
    const int from = p.tokens[token];
    const int to = from == 0 ? 1 : from + face;
    p.tokens[token] = to;
    phase_ = Phase::kRoll;
    face_ = 0;
    playable_ = {};
    Emit(events, TokenMoved{slot, token, from, to});
    if (HasPoints(mode)) AddPoints(slot, to - from, events);

    bool captured = false;
    bool home = false;
    // Captures happen only on the shared ring. `to` counts along this slot's own path, so
    // PlaceOnPath turns it into a board square that can be compared with the opponents' paths.
    if (to <= board::kLastRingPlace) {
        int victimToken = -1;
        const int victim = CaptureVictim(slot, board::PlaceOnPath(slot, to), &victimToken);
        if (victim >= 0) {
            captured = true;
            int& victimPlace = players_[victim].tokens[victimToken];
            // victimPlace is a reference into the victim's state, so the old place must be read
            // before it is overwritten. In score mode a token caught on 20 returns to 1, and 19
            // points change hands.
            const int victimFrom = victimPlace;
            victimPlace = CaptureReturnPlace(mode);
            // The victim loses the squares its token had walked; the capturer gains them.
            const int points = HasPoints(mode) ? victimFrom - victimPlace : 0;
            Emit(events, TokenCaptured{victim, victimToken, victimFrom, victimPlace, slot, points});
            if (points > 0) {
                AddPoints(victim, -points, events);
                AddPoints(slot, points, events);
            }
        }
    } else if (to == kHomePlace) {
        home = true;
        Emit(events, TokenHome{slot, token});
        const int tokensHome = TokensHome(slot);
        if (mode == Mode::kQuick || (mode == Mode::kClassic && tokensHome == kTokenCount)) {
            p.place = ++finished_;
            p.status = PlayerStatus::kDone;
            Emit(events, PlayerFinished{slot, p.place});
        } else if (tokensHome == kTokenCount) {
            p.status = PlayerStatus::kDone;
        }
    }

    // Tested before the bonus, so a player who has just finished passes the turn even after a 6.
    if (p.status != PlayerStatus::kPlaying) {
        PassTurn(TurnEndReason::kFinished, events);
    } else if (face == 6 || captured || home) {
        // ApplyRoll has already counted this roll, so 0 left means the bonus has no move to spend;
        // PassTurn then sets the player to kDone.
        if (HasMoveLimit(mode) && MovesLeft(slot) == 0)
            PassTurn(TurnEndReason::kOutOfMoves, events);
        else
            StartTurn(slot, true, events);
    } else {
        PassTurn(TurnEndReason::kMoved, events);
    }
    return Refusal::kNone;
}

Refusal Game::MissTurn(int slot, Events& events) {
    if (const Refusal r = CheckTurn(slot); r != Refusal::kNone) return r;
    Player& p = players_[slot];
    ++p.misses;
    Emit(events, TurnMissed{slot, p.misses});
    // Must be tested before phase_ is reset. In the move phase ApplyRoll has already charged the
    // roll, and charging here again would cost two moves for one turn.
    if (phase_ == Phase::kRoll && HasMoveLimit(setup_.mode)) ++p.movesUsed;
    phase_ = Phase::kRoll;
    face_ = 0;
    playable_ = {};
    // Misses add up over the whole game, since no later move clears them: with a limit of 5, the
    // fifth miss removes the player.
    if (setup_.missLimit > 0 && p.misses >= setup_.missLimit) {
        p.status = PlayerStatus::kRemoved;
        p.removedOrder = ++removed_;
        Emit(events, PlayerRemoved{slot});
        PassTurn(TurnEndReason::kRemoved, events);
    } else {
        PassTurn(TurnEndReason::kMissed, events);
    }
    return Refusal::kNone;
}

// Works for a slot that is not in turn and for players who are done. When another slot is in turn,
// its pending roll stays valid unless this departure decides the game.
Refusal Game::Remove(int slot, Events& events) {
    if (phase_ == Phase::kOver) return Refusal::kGameOver;
    if (!ValidSlot(slot) || players_[slot].status == PlayerStatus::kEmpty) return Refusal::kBadSlot;
    Player& p = players_[slot];
    if (p.status == PlayerStatus::kRemoved) return Refusal::kAlreadyRemoved;
    const bool inTurn = slot == turn_;
    p.status = PlayerStatus::kRemoved;
    p.removedOrder = ++removed_;
    Emit(events, PlayerRemoved{slot});
    if (inTurn) {
        phase_ = Phase::kRoll;
        face_ = 0;
        playable_ = {};
        PassTurn(TurnEndReason::kRemoved, events);
    } else {
        EndIfDecided(events);
    }
    return Refusal::kNone;
}

Refusal Game::EndNow(Events& events) {
    if (phase_ == Phase::kOver) return Refusal::kGameOver;
    // The clock cuts the turn short: GameOver follows without a TurnEnded, and a roll awaiting its
    // move is dropped.
    Finish(events);
    return Refusal::kNone;
}

void Game::StartTurn(int slot, bool extra, Events& events) {
    turn_ = slot;
    extra_ = extra;
    if (!extra) sixes_ = 0;
    phase_ = Phase::kRoll;
    face_ = 0;
    playable_ = {};
    ++turnNumber_;
    Emit(events, TurnStarted{slot, extra, turnNumber_});
}

// The order matters: a player out of moves is retired before EndIfDecided counts who is playing,
// otherwise the last such player would not end the game.
void Game::PassTurn(TurnEndReason reason, Events& events) {
    Emit(events, TurnEnded{turn_, reason});
    Player& p = players_[turn_];
    if (p.status == PlayerStatus::kPlaying && HasMoveLimit(setup_.mode) && MovesLeft(turn_) == 0)
        p.status = PlayerStatus::kDone;
    if (EndIfDecided(events)) return;
    // i runs up to kSlotCount so the search can return to the same slot: in a turbo game the last
    // player with moves left keeps taking turns.
    for (int i = 1; i <= kSlotCount; ++i) {
        const int next = (turn_ + i) % kSlotCount;
        if (TakesTurns(next)) {
            StartTurn(next, false, events);
            return;
        }
    }
}

bool Game::TakesTurns(int slot) const { return players_[slot].status == PlayerStatus::kPlaying; }

bool Game::EndIfDecided(Events& events) {
    int active = 0;
    int playing = 0;
    for (const Player& p : players_) {
        if (p.status != PlayerStatus::kEmpty && p.status != PlayerStatus::kRemoved) ++active;
        if (p.status == PlayerStatus::kPlaying) ++playing;
    }
    // active includes players who are done, playing does not. Point modes therefore go on with one
    // player rolling while others are done, but end once removals leave a single player.
    bool decided = active <= 1 || playing == 0;
    switch (setup_.mode) {
        case Mode::kClassic:
            decided = decided || finished_ >= setup_.winners || playing <= 1;
            break;
        case Mode::kQuick:
            decided = decided || finished_ >= 1 || playing <= 1;
            break;
        default:
            break;
    }
    if (decided) Finish(events);
    return decided;
}

void Game::Finish(Events& events) {
    phase_ = Phase::kOver;
    face_ = 0;
    playable_ = {};
    // Stored once at the end; from then on Places() returns this copy instead of ranking again.
    finalPlaces_ = ComputePlaces();
    Emit(events, GameOver{finalPlaces_});
}

void Game::AddPoints(int slot, int delta, Events& events) {
    players_[slot].points += delta;
    Emit(events, PointsChanged{slot, delta, players_[slot].points});
}

}  // namespace ludo::rules
