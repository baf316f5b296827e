// One frame of a busy scene: 2,000 objects, 500 components with per-frame work and 200
// running routines. Reports the median (and mean) frame cost.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace {

// Per-frame work of a typical screen component: read time, move its object a little.
class Spinner : public engine::Component {
    LUDO_COMPONENT(Spinner)
  protected:
    void Update() override {
        phase_ += engine::Time().deltaTime;
        auto* o = gameObject();
        o->SetLocalEulerAngles({0, 0, std::fmod(phase_ * 90.f, 360.f)});
    }

  private:
    float phase_ = 0;
};

engine::Routine Pulse(engine::GameObject* target) {
    for (;;) {
        co_await engine::WaitForSeconds(0.05);
        const float s = target->localScale().x > 1.f ? 1.f : 1.05f;
        target->SetLocalScale({s, s, 1});
        co_await engine::NextFrame();
    }
}

class Host : public engine::Component {
    LUDO_COMPONENT(Host)
};

void BM_Frame(benchmark::State& state) {
    engine::Engine engine;
    engine.BeginBuild();
    auto* canvas = engine.CreateObject("Canvas");
    canvas->Stretch();
    std::vector<engine::GameObject*> objects;
    // 100 panels of 19 children each, plus the panels and the canvas: 2,001 objects.
    for (int p = 0; p < 100; ++p) {
        auto* panel = engine.CreateObject("Panel", canvas);
        panel->SetSize({300, 200});
        objects.push_back(panel);
        for (int c = 0; c < 19; ++c) {
            auto* o = engine.CreateObject("Item", panel);
            o->SetSize({40, 40});
            if (c % 2 == 0)
                o->AddComponent<engine::Image>();
            else
                o->AddComponent<engine::Text>()->text = "12";
            objects.push_back(o);
        }
    }
    for (int i = 0; i < 500; ++i) objects[(i * 4) % objects.size()]->AddComponent<Spinner>();
    auto* host = engine.CreateObject("host")->AddComponent<Host>();
    engine.EndBuild();
    for (int i = 0; i < 200; ++i) host->StartCoroutine(Pulse(objects[(i * 7) % objects.size()]));
    engine.Step(1.0 / 60);
    for (auto _ : state) {
        engine.Step(1.0 / 60);
    }
    state.counters["objects"] = static_cast<double>(engine.ObjectCount());
    state.counters["routines"] = static_cast<double>(engine.scheduler().RunningCount());
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same scene's draw list (what a render back end receives every frame).
void BM_DrawList(benchmark::State& state) {
    engine::Engine engine;
    auto* canvas = engine.CreateObject("Canvas");
    canvas->Stretch();
    for (int p = 0; p < 100; ++p) {
        auto* panel = engine.CreateObject("Panel", canvas);
        for (int c = 0; c < 19; ++c) engine.CreateObject("Item", panel)->AddComponent<engine::Image>();
    }
    engine::DrawList list;
    for (auto _ : state) {
        list.Clear();
        engine.BuildDrawList(list);
        benchmark::DoNotOptimize(list.commands.data());
    }
}
BENCHMARK(BM_DrawList)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
