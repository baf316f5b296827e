// Random games, 100,000 per mode (four shards of 25,000), checked after every action against rules computed
// independently from the board geometry: tokens conserved and on their own paths, captures exactly where one opponent
// token stands off the safe squares, playable tokens, points, moves and places.

#include <gtest/gtest.h>

#include <string>

#include "server/game/rules/Bot.h"
#include "tests/rules/RulesTestUtil.h"

namespace ludo::rules {
namespace {

constexpr int kGamesPerMode = 100'000;
constexpr int kMaxActions = 20'000;  // far beyond any real game; reaching it means a game never ends

// What the events say, replayed on their own: must always agree with the engine's state.
struct Shadow {
    std::array<std::array<int, kTokenCount>, kSlotCount> tokens{};
    std::array<int, kSlotCount> points{};
    std::array<int, kSlotCount> capturedPoints{};  // points won by captures
    std::array<int, kSlotCount> rolls{};
    std::array<int, kSlotCount> missesBeforeRoll{};
    std::array<int, kSlotCount> finishPlace{};  // classic and quick: the place a finish won
    int finishers = 0;
    bool over = false;
};

// Checks one rule; on a break, records which and where, and makes the calling check return false.
// (Plain conditions rather than test assertions: the checks run hundreds of millions of times.)
#define RULE(condition)                                        \
    do {                                                       \
        if (!(condition)) return Broken(#condition, __LINE__); \
    } while (false)

class RandomGames {
  public:
    explicit RandomGames(Mode mode, std::uint64_t seed) : mode_(mode), random_(seed) {}

    const std::string& failure() const { return failure_; }

    // Plays one random game to its end; false when a rule broke (see failure()).
    bool PlayOne() {
        GameSetup setup;
        setup.mode = mode_;
        const int shape = static_cast<int>(random_.Below(3));
        const std::vector<int> slots = shape == 0   ? std::vector<int>{0, 2}
                                       : shape == 1 ? std::vector<int>{0, 1, 2}
                                                    : std::vector<int>{0, 1, 2, 3};
        for (int s : slots) setup.seated[s] = true;
        const int players = static_cast<int>(slots.size());
        setup.winners = 1 + static_cast<int>(random_.Below(static_cast<std::uint32_t>(players - 1)));
        setup.movesPerPlayer = 10 + static_cast<int>(random_.Below(30));
        setup.firstSlot = slots[random_.Below(static_cast<std::uint32_t>(players))];
        for (int s : slots) bot_[s] = random_.Below(3) == 0;  // a third of the seats play as the bot
        // Score games run on the clock: they end after some number of turns.
        const int clockTurns = mode_ == Mode::kScore ? 20 + static_cast<int>(random_.Below(300)) : kMaxActions;

        events_.clear();
        auto started = Game::Start(setup, random_, events_);
        RULE(started.has_value());
        Game& game = *started;
        shadow_ = Shadow{};
        for (int s : slots) shadow_.tokens[s].fill(TokensStartOpen(mode_) ? 1 : 0);
        touched_.fill(0xF);
        if (!CheckState(game)) return false;

        int actions = 0;
        while (!game.IsOver()) {
            RULE(++actions < kMaxActions);  // a game that does not end
            const int slot = game.turnSlot();
            events_.clear();
            if (game.turnNumber() >= clockTurns) {
                RULE(game.EndNow(events_) == Refusal::kNone);
            } else if (random_.Below(60) == 0) {
                if (game.phase() == Phase::kRoll) ++shadow_.missesBeforeRoll[slot];
                RULE(game.MissTurn(slot, events_) == Refusal::kNone);
            } else if (random_.Below(4000) == 0) {
                RULE(game.Remove(slot, events_) == Refusal::kNone);
            } else if (game.phase() == Phase::kRoll) {
                const int sixesBefore = game.sixesInRow();
                RULE(game.Roll(slot, random_, events_) == Refusal::kNone);
                if (!CheckRoll(game, slot, sixesBefore)) return false;
                // A roll moves no token; the next full check (at the latest after the next move or
                // at the end) would catch one that moved anyway.
                if (!Replay(game) || !CheckTurn(game)) return false;
                continue;
            } else if (!MoveOnce(game, slot)) {
                return false;
            }
            if (!Replay(game) || !CheckState(game)) return false;
        }
        RULE(shadow_.over);
        return CheckResult(game, setup);
    }

  private:
    bool Broken(const char* rule, int line) {
        failure_ = std::string("broken: ") + rule + " (line " + std::to_string(line) + ")";
        return false;
    }

    // The roll: playable tokens as the rules say; the third 6 in a row plays nothing.
    bool CheckRoll(const Game& game, int slot, int sixesBefore) {
        const Rolled* rolled = nullptr;
        for (const Event& e : events_)
            if (!rolled) rolled = std::get_if<Rolled>(&e);
        RULE(rolled != nullptr);
        RULE(rolled->slot == slot);
        const int face = rolled->face;
        RULE(face >= 1 && face <= 6);
        ++shadow_.rolls[slot];
        TokenSet expected;
        if (!(face == 6 && sixesBefore == 2)) {
            for (int t = 0; t < kTokenCount; ++t) {
                const int p = shadow_.tokens[slot][t];
                if ((p == 0 && face == 6) || (p > 0 && p < kHomePlace && p + face <= kHomePlace)) expected.Add(t);
            }
        }
        RULE(rolled->playable == expected);
        RULE(expected.Empty() || (game.phase() == Phase::kMove && game.playable() == expected));
        RULE(!expected.Empty() || game.phase() != Phase::kMove);
        return true;
    }

    bool MoveOnce(Game& game, int slot) {
        std::array<int, kTokenCount> tokens{};
        const int n = game.playable().List(tokens);
        RULE(n > 0);
        const int token =
            bot_[slot] ? ChooseToken(game, random_) : tokens[random_.Below(static_cast<std::uint32_t>(n))];
        const int face = game.face();
        const int from = shadow_.tokens[slot][token];
        const int to = from == 0 ? 1 : from + face;
        // The capture the rule predicts, from the geometry alone.
        int expectedVictim = -1, opponentsThere = 0;
        const int landing = board::PlaceOnPath(slot, to);
        if (to <= board::kLastRingPlace) {
            for (int o = 0; o < kSlotCount; ++o) {
                if (o == slot || !game.IsSeated(o) || game.status(o) == PlayerStatus::kRemoved) continue;
                for (int t = 0; t < kTokenCount; ++t) {
                    const int p = shadow_.tokens[o][t];
                    if (p >= 1 && p <= board::kLastRingPlace && board::PlaceOnPath(o, p) == landing) {
                        ++opponentsThere;
                        expectedVictim = o;
                    }
                }
            }
        }
        const bool expectCapture = opponentsThere == 1 && !board::IsSafePlace(landing);
        RULE(game.Move(slot, token, events_) == Refusal::kNone);
        int captures = 0;
        const TokenMoved* moved = nullptr;
        for (const Event& e : events_) {
            if (const auto* c = std::get_if<TokenCaptured>(&e)) {
                ++captures;
                RULE(!board::IsSafePlace(landing));
                RULE(opponentsThere == 1);
                RULE(c->slot == expectedVictim && c->bySlot == slot);
                RULE(c->to == CaptureReturnPlace(mode_));
                RULE(board::PlaceOnPath(expectedVictim, c->from) == landing);
            } else if (!moved) {
                moved = std::get_if<TokenMoved>(&e);
            }
        }
        RULE(captures == (expectCapture ? 1 : 0));
        RULE(moved != nullptr && moved->slot == slot && moved->token == token);
        RULE(moved->from == from && moved->to == to);
        return true;
    }

    // Applies the events to the shadow.
    bool Replay(const Game& game) {
        for (const Event& e : events_) {
            if (const auto* m = std::get_if<TokenMoved>(&e)) {
                RULE(shadow_.tokens[m->slot][m->token] == m->from);
                shadow_.tokens[m->slot][m->token] = m->to;
                touched_[m->slot] |= 1u << m->token;
            } else if (const auto* c = std::get_if<TokenCaptured>(&e)) {
                RULE(shadow_.tokens[c->slot][c->token] == c->from);
                shadow_.tokens[c->slot][c->token] = c->to;
                touched_[c->slot] |= 1u << c->token;
                shadow_.capturedPoints[c->bySlot] += c->points;
            } else if (const auto* pc = std::get_if<PointsChanged>(&e)) {
                shadow_.points[pc->slot] += pc->delta;
                RULE(shadow_.points[pc->slot] == pc->total);
            } else if (const auto* f = std::get_if<PlayerFinished>(&e)) {
                RULE(f->place == ++shadow_.finishers);
                shadow_.finishPlace[f->slot] = f->place;
            } else if (const auto* over = std::get_if<GameOver>(&e)) {
                shadow_.over = true;
                RULE(over->places == game.Places());
            }
        }
        return true;
    }

    // A token that just moved (or started) stands on its own path: the square is the path's square,
    // the path leads back to the place, and a home-column square belongs to the token's own seat.
    bool CheckOnPath(const Game& game, int s, int t) {
        const int p = game.tokenPlace(s, t);
        RULE(p >= (HasPoints(mode_) ? 1 : 0) && p <= kHomePlace);
        const int square = game.BoardIndex(s, t);
        if (p == 0) {
            RULE(square == board::kYardIndex);
            return true;
        }
        RULE(square == board::Path(s)[p - 1]);
        RULE(board::TokenPlaceOnPath(s, square) == p);
        RULE(board::SquareAt(square).ownerSeat == (p > board::kLastRingPlace ? s : -1));
        return true;
    }

    // After every action: every token where the events put it (so no token appears, vanishes or
    // moves unreported), the moved ones on their paths, points and moves as counted.
    bool CheckState(const Game& game) {
        for (int s = 0; s < kSlotCount; ++s) {
            if (!game.IsSeated(s)) continue;
            int progress = 0;
            for (int t = 0; t < kTokenCount; ++t) {
                const int p = game.tokenPlace(s, t);
                RULE(p == shadow_.tokens[s][t]);
                progress += p - 1;
                if (((touched_[s] >> t) & 1u) && !CheckOnPath(game, s, t)) return false;
            }
            if (HasPoints(mode_)) {
                // Points: one per square walked plus what captures won; the victims' losses are the
                // squares their captured tokens had walked, so they are already out of `progress`.
                RULE(game.points(s) == progress + shadow_.capturedPoints[s]);
                RULE(game.points(s) == shadow_.points[s]);
            } else {
                RULE(game.points(s) == 0);
            }
            if (HasMoveLimit(mode_)) RULE(game.movesUsed(s) <= game.setup().movesPerPlayer);
        }
        touched_.fill(0);
        return CheckTurn(game);
    }

    // Whose turn it is and the moves used.
    bool CheckTurn(const Game& game) {
        if (HasMoveLimit(mode_)) {
            for (int s = 0; s < kSlotCount; ++s)
                RULE(game.movesUsed(s) == shadow_.rolls[s] + shadow_.missesBeforeRoll[s]);
        }
        if (!game.IsOver()) {
            RULE(game.status(game.turnSlot()) == PlayerStatus::kPlaying);
            RULE(game.sixesInRow() <= 2);
        }
        return true;
    }

    bool CheckResult(const Game& game, const GameSetup& setup) {
        const auto places = game.Places();
        if (mode_ == Mode::kClassic) RULE(shadow_.finishers <= setup.winners);
        if (mode_ == Mode::kQuick) RULE(shadow_.finishers <= 1);
        int firsts = 0;
        for (int s = 0; s < kSlotCount; ++s) {
            if (!game.IsSeated(s)) {
                RULE(places[s] == 0);
                continue;
            }
            RULE(places[s] >= 1);
            firsts += places[s] == 1 ? 1 : 0;
            // Finishers keep the places they finished in, even when they leave afterwards.
            RULE(shadow_.finishPlace[s] == 0 || places[s] == shadow_.finishPlace[s]);
            for (int o = 0; o < kSlotCount; ++o) {
                if (o == s || !game.IsSeated(o)) continue;
                const bool sOut = game.status(s) == PlayerStatus::kRemoved;
                const bool oOut = game.status(o) == PlayerStatus::kRemoved;
                // A player still in the game ranks above every removed one who had not finished.
                RULE(!(!sOut && oOut && shadow_.finishPlace[o] == 0) || places[s] < places[o]);
                if (HasPoints(mode_) && !sOut && !oOut) {
                    RULE(game.points(s) <= game.points(o) || places[s] < places[o]);
                    RULE(game.points(s) != game.points(o) || places[s] == places[o]);
                }
            }
        }
        RULE(firsts >= 1);
        return true;
    }

    Mode mode_;
    SeededRandom random_;
    std::array<bool, kSlotCount> bot_{};
    Events events_;
    Shadow shadow_;
    std::array<unsigned, kSlotCount> touched_{};  // tokens moved since the last check, per slot
    std::string failure_;
};

#undef RULE

// Each mode's games run in four shards of 25,000 with their own seeds, so that the test runner can
// spread them over its jobs.
constexpr int kShards = 4;

class PropertyTest : public ::testing::TestWithParam<std::tuple<Mode, int>> {};

TEST_P(PropertyTest, RandomGamesKeepEveryRule) {
    const auto [mode, shard] = GetParam();
    RandomGames games(mode, 0x1d0 + 16 * static_cast<std::uint64_t>(mode) + static_cast<std::uint64_t>(shard));
    for (int i = 0; i < kGamesPerMode / kShards; ++i) {
        ASSERT_TRUE(games.PlayOne()) << games.failure() << " in game " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, PropertyTest,
                         ::testing::Combine(::testing::Values(Mode::kClassic, Mode::kQuick, Mode::kScore, Mode::kTurbo,
                                                              Mode::kNinja),
                                            ::testing::Range(0, kShards)),
                         [](const auto& info) {
                             return std::string(ModeName(std::get<0>(info.param))) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace ludo::rules
