// The frame loop's cost per component per frame with 10,000 components, beside a plain loop of virtual
// calls over the same objects; FrameLoopRatio reports the two and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/player.h"

namespace {

constexpr int kComponents = 10000;

class Ticker : public engine::Component {
  public:
    void Update() override { benchmark::DoNotOptimize(++ticks); }
    long ticks = 0;
};

struct World {
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    engine::Player player{clock};
    std::vector<engine::Component*> components;
    World() {
        // Ten components per object, as scenes tend to have several per object.
        for (int i = 0; i < kComponents / 10; ++i) {
            auto* go = engine::GameObject::Create("o");
            for (int j = 0; j < 10; ++j) components.push_back(go->AddComponent<Ticker>());
        }
        player.Step();  // the first frame runs every Start
    }
};

void FrameLoop(benchmark::State& state) {
    World world;
    for (auto _ : state) world.player.Step();
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(FrameLoop);

void VirtualLoop(benchmark::State& state) {
    World world;
    for (auto _ : state)
        for (auto* c : world.components) c->Update();
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(VirtualLoop);

void FrameLoopRatio(benchmark::State& state) {
    World world;
    using Clock = std::chrono::steady_clock;
    Clock::duration frames{}, plain{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        world.player.Step();
        auto t1 = Clock::now();
        for (auto* c : world.components) c->Update();
        auto t2 = Clock::now();
        frames += t1 - t0;
        plain += t2 - t1;
    }
    double n = static_cast<double>(state.iterations()) * kComponents;
    double frameNs = std::chrono::duration<double, std::nano>(frames).count() / n;
    double plainNs = std::chrono::duration<double, std::nano>(plain).count() / n;
    state.counters["frame_ns_per_component"] = frameNs;
    state.counters["virtual_ns_per_component"] = plainNs;
    state.counters["ratio"] = plainNs > 0 ? frameNs / plainNs : 0;
    state.SetLabel("against a plain loop of virtual calls over the same objects");
}
BENCHMARK(FrameLoopRatio);

}  // namespace

BENCHMARK_MAIN();
