// Loading and tearing down a scene at two sizes, ten times apart: flat objects (200,000 beside 20,000),
// a parent chain (30,000 beside 3,000) and one parent with all the other objects as its children
// (200,000 beside 20,000). Each run builds the scene, tears it down with a single-mode load that builds
// it again, and tears that down with the player's shutdown. The ratio is the growth of the time with
// ten times the objects: about 10 when load and teardown are linear in the objects, and more as the
// larger scene outgrows the caches. malloc_ratio is that growth for the heap alone: as many blocks as
// the objects take, allocated and freed, the larger count beside the smaller. The scenes are
// definitions made in code, so the scene manager and the player are measured, not a parser.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/ratio.h"
#include "engine/clock.h"
#include "engine/component.h"
#include "engine/component_types.h"
#include "engine/log.h"
#include "engine/player.h"
#include "engine/scene_manager.h"

namespace {

// One component per object, with a first-frame callback, so the start list takes part.
class Mark : public engine::Component {
  public:
    void Start() override { benchmark::DoNotOptimize(this); }
};

enum class Shape { Flat, Chain, Wide };

// A scene of n objects: all roots; each the child of the one before it; all but the first its children.
std::string RegisterScene(int n, Shape shape) {
    engine::SceneDefinition scene;
    scene.name = std::to_string(static_cast<int>(shape)) + "_" + std::to_string(n);
    scene.objects.resize(n);
    for (int i = 0; i < n; ++i) {
        scene.objects[i].name = "o";
        scene.objects[i].components = {"Mark"};
        if (shape == Shape::Chain) scene.objects[i].parent = i - 1;
        if (shape == Shape::Wide && i > 0) scene.objects[i].parent = 0;
    }
    std::string name = scene.name;
    engine::SceneManager::RegisterScene(std::move(scene));
    return name;
}

void LoadAndTearDown(const std::string& scene) {
    engine::Player player(std::make_shared<engine::ManualClock>());
    engine::SceneManager::LoadScene(scene);
    player.Step();
    engine::SceneManager::LoadScene(scene);
    player.Step();
    player.Shutdown();
}

// The heap blocks an object with one component takes to build: the object, its transform, the component,
// the object's component list, its entry in the player's objects and its share of the frame loop's lists.
constexpr int kBlocksPerObject = 6;

double AllocateAndFreeSeconds(int objects) {
    std::vector<void*> blocks(static_cast<std::size_t>(objects) * kBlocksPerObject);
    const auto start = std::chrono::steady_clock::now();
    for (void*& block : blocks) {
        block = std::malloc(64);
        benchmark::DoNotOptimize(block);
    }
    for (void* block : blocks) std::free(block);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double MallocGrowth(int small) {
    double big = 0, little = 0;
    for (int i = 0; i < 5; ++i) {
        big += AllocateAndFreeSeconds(small * 10);
        little += AllocateAndFreeSeconds(small);
    }
    return big / little;
}

void Growth(benchmark::State& state, int small, Shape shape) {
    engine::Logger::Reset();
    engine::ComponentTypes::Register<Mark>("Mark");
    const std::string big = RegisterScene(small * 10, shape);
    const std::string little = RegisterScene(small, shape);
    bench::RunRatio(
        state, 12.0, 1.0, [&] { LoadAndTearDown(big); }, [&] { LoadAndTearDown(little); });
    state.counters["malloc_ratio"] = MallocGrowth(small);
}

void SceneGrowthFlat200kBeside20k(benchmark::State& state) {
    Growth(state, 20000, Shape::Flat);
}
BENCHMARK(SceneGrowthFlat200kBeside20k)->Unit(benchmark::kMillisecond);

void SceneGrowthChain30kBeside3k(benchmark::State& state) {
    Growth(state, 3000, Shape::Chain);
}
BENCHMARK(SceneGrowthChain30kBeside3k)->Unit(benchmark::kMillisecond);

void SceneGrowthWide200kBeside20k(benchmark::State& state) {
    Growth(state, 20000, Shape::Wide);
}
BENCHMARK(SceneGrowthWide200kBeside20k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
