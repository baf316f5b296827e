// Games per second that the rules engine plays to the end, bots against bots, no network: every roll
// from a seeded generator, every choice from the bot.
#include <benchmark/benchmark.h>

#include "server/game/rules/Bot.h"
#include "server/game/rules/Game.h"
#include "server/game/rules/SeededRandom.h"

namespace {

using namespace ludo::rules;

constexpr int kScoreGameTurns = 200;  // a timed score game, ended by its clock after this many turns
constexpr int kMovesPerPlayer = 25;   // turbo and ninja

// Plays one game to its end; returns the number of actions it took.
int PlayGame(Mode mode, int players, SeededRandom& random, Events& events) {
    GameSetup setup;
    setup.mode = mode;
    setup.seated = {true, players > 2, true, players > 3};
    setup.movesPerPlayer = kMovesPerPlayer;
    events.clear();
    auto game = Game::Start(setup, random, events);
    int actions = 0;
    while (!game->IsOver()) {
        events.clear();
        ++actions;
        const int slot = game->turnSlot();
        if (mode == Mode::kScore && game->turnNumber() > kScoreGameTurns)
            game->EndNow(events);
        else if (game->phase() == Phase::kRoll)
            game->Roll(slot, random, events);
        else
            game->Move(slot, ChooseToken(*game, random), events);
    }
    return actions;
}

void BM_BotGame(benchmark::State& state) {
    const auto mode = static_cast<Mode>(state.range(0));
    const int players = static_cast<int>(state.range(1));
    SeededRandom random(12345);
    Events events;
    events.reserve(64);
    std::int64_t actions = 0;
    for (auto _ : state) actions += PlayGame(mode, players, random, events);
    state.SetItemsProcessed(state.iterations());  // games
    state.counters["actions_per_game"] =
        benchmark::Counter(static_cast<double>(actions) / static_cast<double>(state.iterations()));
    state.SetLabel(std::string(ModeName(mode)) + ", " + std::to_string(players) + " players");
}

BENCHMARK(BM_BotGame)
    ->ArgsProduct({{static_cast<int>(Mode::kClassic), static_cast<int>(Mode::kQuick), static_cast<int>(Mode::kScore),
                    static_cast<int>(Mode::kTurbo), static_cast<int>(Mode::kNinja)},
                   {2, 4}})
    ->ArgNames({"mode", "players"});

}  // namespace

BENCHMARK_MAIN();
