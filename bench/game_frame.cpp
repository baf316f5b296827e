// One frame of the game scene in play: the board with four seated players and their sixteen
// tokens (some stacked), a token walking square by square and a dice animation running, with the
// frame's draw list built as a render back end receives it. Reports the median and the 99th
// percentile of the frame cost (goal: a median under 100 microseconds).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "common/ludo/BoardGeometry.h"
#include "game/board/PlayerProfile_Multiplayer.h"
#include "game/board/Player_Multiplayer.h"
#include "game/board/Tokens_Multiplayer.h"
#include "game/session/GameRecords.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Render.h"
#include "scenes/BoardBuilder.h"
#include "scenes/common/SceneKit.h"
#include "util/SessionRecords.h"

namespace {

constexpr double kFrame = 1.0 / 60;

Data State(int token, int seat, int tokenPlace) {
    LoadTokenData d;
    d.tokenId = token;
    d.tokenPlace = tokenPlace;
    d.isOpen = tokenPlace > 0;
    d.boardIndex = ludo::board::PlaceOnPath(seat, tokenPlace);
    return Data{{d}};
}

struct GameScene {
    engine::Engine engine;
    scenes::BuiltBoard board;

    GameScene() {
        UserStats::userDetail = std::make_shared<UserDetail>();
        UserStats::userDetail->username = "alice";
        engine.BeginBuild();
        board = scenes::BuildBoard(scenes::kit::MakeCanvas("Canvas", "bg_game"));
        engine.EndBuild();
        const char* names[] = {"alice", "bob", "carol", "dave"};
        for (int s = 0; s < 4; ++s) {
            Player* p = board.seats[static_cast<std::size_t>(s)].player;
            p->SetUsername(names[s]);
            p->SetNickName(names[s]);
            p->SetAmount(120.5);
            p->SetAvatar(s);
            p->EnableToken();
            // Tokens spread over the path, two of each seat sharing a square.
            for (int v = 0; v < 4; ++v) p->SetTokenData(State(v, s, v < 2 ? 10 + s : 3 + 7 * v));
        }
        engine.Step(kFrame);
    }

    // Keeps one walk and one dice roll going.
    void KeepAnimating() {
        Player* walker = board.seats[1].player;
        Tokens* token = walker->tokens[3];
        if (engine.scheduler().RunningCount(walker) == 0) {
            walker->SetTokenData(State(3, 1, 20));
            walker->MoveToken(token, 6);
        }
        PlayerProfile* panel = board.seats[2].profile;
        if (engine.scheduler().RunningCount(panel) == 0) {
            LoadDiceNumber::username = "carol";
            LoadDiceNumber::playableToken = {0, 2};
            LoadDiceNumber::canPlay = true;
            panel->OnGetDiceNumber(5);
        }
    }
};

void BM_GameFrame(benchmark::State& state) {
    engine::Log::SetEchoToStderr(false);
    auto scene = std::make_unique<GameScene>();
    engine::DrawList list;
    std::vector<double> frames;
    frames.reserve(1 << 16);
    for (auto _ : state) {
        scene->KeepAnimating();
        const auto start = std::chrono::steady_clock::now();
        scene->engine.Step(kFrame);
        list.Clear();
        scene->engine.BuildDrawList(list);
        const auto end = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        frames.push_back(seconds * 1e6);
        benchmark::DoNotOptimize(list.commands.data());
    }
    std::sort(frames.begin(), frames.end());
    if (!frames.empty()) {
        state.counters["median_us"] = frames[frames.size() / 2];
        state.counters["p99_us"] = frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
    }
    state.counters["objects"] = static_cast<double>(scene->engine.ObjectCount());
    state.counters["draw_commands"] = static_cast<double>(list.commands.size());
    scene.reset();
    UserStats::userDetail.reset();
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMicrosecond)->UseManualTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
