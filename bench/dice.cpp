// Dice rolls per second: the system's cryptographic source (as the tables roll) and, for comparison,
// the same rejection sampling over a seeded generator.
#include "server/game/rules/Dice.h"

#include <benchmark/benchmark.h>

#include "server/game/rules/SeededRandom.h"

namespace {

using namespace ludo::rules;

void BM_SystemDice(benchmark::State& state) {
    SystemByteSource system;
    Dice dice(system);
    int sum = 0;
    for (auto _ : state) sum += dice.NextFace();
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());  // rolls
}
BENCHMARK(BM_SystemDice);

void BM_SeededBytesDice(benchmark::State& state) {
    SeededRandom seeded(1);
    Dice dice(seeded);
    int sum = 0;
    for (auto _ : state) sum += dice.NextFace();
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SeededBytesDice);

// One system call per roll, without the block buffer: what the buffer saves.
void BM_SystemCallPerRoll(benchmark::State& state) {
    SystemByteSource system;
    int sum = 0;
    for (auto _ : state) {
        std::array<std::uint8_t, 4> b{};
        std::optional<int> face;
        while (!face) {
            system.Fill(b);
            face = FaceFromU32(std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
                               std::uint32_t{b[3]} << 24);
        }
        sum += *face;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SystemCallPerRoll);

}  // namespace

BENCHMARK_MAIN();
