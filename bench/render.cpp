// Cost of the art kit's generators (each picture is made once, on first use) and of drawing a
// full game screen in software, as screenshots do.
#include "platform/engine/Render.h"

#include <benchmark/benchmark.h>

#include <string>

#include "platform/engine/art/Board.h"
#include "platform/engine/art/Generators.h"
#include "platform/engine/render/SoftwareRenderer.h"

namespace {

using namespace engine::art;

void BM_Board(benchmark::State& state) {
    // DoNotOptimize keeps the picture from being discarded as unused. The loop calls the generator
    // directly instead of asking for a sprite by name; the benchmarks below follow the same
    // pattern.
    for (auto _ : state) benchmark::DoNotOptimize(MakeBoard(kBoardPixels));
}
BENCHMARK(BM_Board)->Unit(benchmark::kMillisecond);

void BM_LobbyBackground(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(MakeLobbyBackground(720, 1280));
}
BENCHMARK(BM_LobbyBackground)->Unit(benchmark::kMillisecond);

void BM_GameBackground(benchmark::State& state) {
    // The same 720 by 1280 as the frame in BM_SoftwareFrame, so the two times can be compared
    // directly.
    for (auto _ : state) benchmark::DoNotOptimize(MakeGameBackground(720, 1280));
}
BENCHMARK(BM_GameBackground)->Unit(benchmark::kMillisecond);

void BM_Logo(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(MakeLogo(832, 320));
}
BENCHMARK(BM_Logo)->Unit(benchmark::kMillisecond);

void BM_Panel(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(MakePanel(512, 384));
}
BENCHMARK(BM_Panel)->Unit(benchmark::kMillisecond);

void BM_Token(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(MakeToken(0, 128));
}
BENCHMARK(BM_Token)->Unit(benchmark::kMillisecond);

void BM_DiceRoll(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(MakeDiceRoll(2, 128));
}
BENCHMARK(BM_DiceRoll)->Unit(benchmark::kMillisecond);

void BM_Avatar(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(MakeAvatar(4, 128));
}
BENCHMARK(BM_Avatar)->Unit(benchmark::kMillisecond);

// A game screen: background, board, sixteen tokens, four player panels with avatars, rings,
// dice and labels, drawn at 720 x 1280 by the software renderer (textures already cached).
engine::DrawList GameScreen() {
    // Builds 38 commands: background, board, 16 tokens and five for each of the four panels. The
    // order counts: the background fills the whole screen and has to come before what lies on it.
    engine::DrawList list;
    auto sprite = [&](const char* name, engine::Rect r) {
        engine::DrawCommand d;
        d.kind = engine::DrawCommand::Kind::Sprite;
        d.sprite = name;
        d.rect = r;
        list.commands.push_back(d);
        // Points into the vector and is valid only until the next push_back. The ring below is
        // therefore finished before the dice is added.
        return &list.commands.back();
    };
    sprite("bg_game", {0, 0, 720, 1280});
    sprite("board", {10, 290, 700, 700});
    const char* tokens[] = {"token_red", "token_green", "token_yellow", "token_blue"};
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 4; ++i) {
            const engine::Vec2 p = YardSpot(static_cast<BoardColor>(c), i);
            // YardSpot gives fractions of the board, scaled here by its 700 units and moved to its
            // corner. A spot at (0.2, 0.2) gives a rectangle at (125, 423): centred across the
            // spot, with its y edge 7 units before it.
            sprite(tokens[c], {10 + p.x * 700 - 25, 290 + p.y * 700 - 7, 50, 50});
        }
    for (int k = 0; k < 4; ++k) {
        // Two columns and two rows: k = 0 to 3 give (20, 1080), (370, 1080), (20, 120) and (370,
        // 120). The width of 330 leaves 20 units at both sides and between the columns.
        const float x = k % 2 == 0 ? 20.f : 370.f, y = k < 2 ? 1080.f : 120.f;
        sprite("panel", {x, y, 330, 150});
        sprite(("avatar_" + std::to_string(k)).c_str(), {x + 20, y + 25, 100, 100});
        // Reaches 8 units beyond the avatar on all sides.
        auto* ring = sprite("ring", {x + 12, y + 17, 116, 116});
        ring->filled = true;
        ring->fillMethod = engine::FillMethod::Radial360;
        // A quarter, a half, three quarters and the full circle, so the radial fill is drawn at
        // different angles.
        ring->fillAmount = 0.25f * static_cast<float>(k + 1);
        sprite("dice_5", {x + 240, y + 25, 75, 75});
        engine::DrawCommand label;
        label.kind = engine::DrawCommand::Kind::Text;
        label.rect = {x + 135, y + 80, 180, 50};
        // Markup and a character outside ASCII, so the frame includes the cost of rich text.
        label.text = "<b>Player</b> <color=#FFD54F>₹1,250</color>";
        label.rich = true;
        list.commands.push_back(label);
    }
    return list;
}

void BM_SoftwareFrame(benchmark::State& state) {
    const engine::DrawList list = GameScreen();
    // One target serves the warm-up and the timed passes; a new one per pass would bring setup
    // costs into the frame time.
    engine::render::SoftwareTarget target;
    target.Render(list, {720, 1280}, 720, 1280, nullptr);  // makes the pictures and textures
    for (auto _ : state) target.Render(list, {720, 1280}, 720, 1280, nullptr);
}
BENCHMARK(BM_SoftwareFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
