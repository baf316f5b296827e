// Dice rolls per second: the committed dice the tables roll (one HMAC-SHA256 per roll over the seats'
// seeds), the system's cryptographic source and, for comparison, the same rejection sampling over a
// seeded generator; and the check of a whole game's record.
#include <benchmark/benchmark.h>

#include "common/ludo/DiceProof.h"
#include "server/game/rules/CommittedDice.h"
#include "server/game/rules/Dice.h"
#include "server/game/rules/SeededRandom.h"

namespace {

using namespace ludo::rules;

void BM_CommittedDice(benchmark::State& state) {
    CommittedDice dice;
    dice.Fix({true, true, true, true}, {"00112233445566778899aabbccddeeff", "", "0123456789abcdef0123456789abcdef", ""});
    int sum = 0;
    for (auto _ : state) {
        sum += dice.NextFace();
        if (dice.rolls().size() > 1'000'000) state.PauseTiming(), dice = CommittedDice(), state.ResumeTiming();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());  // rolls
}
BENCHMARK(BM_CommittedDice);

// Verifying a record of 300 rolls (a long four-player game): rolls checked per second.
void BM_VerifyGameRecord(benchmark::State& state) {
    CommittedDice dice;
    dice.Fix({true, false, true, false}, {"00112233445566778899aabbccddeeff", "", "", ""});
    for (int i = 0; i < 300; ++i) dice.NextFace();
    const auto proof = dice.Proof("bench");
    for (auto _ : state) benchmark::DoNotOptimize(ludo::dice_proof::Verify(proof).ok);
    state.SetItemsProcessed(state.iterations() * 300);
}
BENCHMARK(BM_VerifyGameRecord);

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
