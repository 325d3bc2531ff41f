// The render subsystem's per-frame helpers for the scripts:
//   MapBlocks: which of 256 x 256 ground blocks a camera sees, one parallel job over all of them (on
//     every job worker), beside a plain serial loop of the same tests on the main thread.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/ratio.h"
#include "engine/clock.h"
#include "engine/game_object.h"
#include "engine/graphics/camera.h"
#include "engine/player.h"
#include "engine/transform.h"
#include "render/systems/map_streamer_calculator.h"

namespace {

using namespace engine;

void MapBlocks(benchmark::State& state) {
    constexpr int kSide = 256;
    Player player{std::make_shared<ManualClock>()};
    Camera* camera = GameObject::Create("Map Camera")->AddComponent<Camera>();
    camera->transform()->SetPosition({256, 80, 200});
    camera->transform()->SetRotation(Quaternion::Euler(55, 20, 0));
    camera->SetAspect(16.0f / 9.0f);
    const render::CalculateBlockVisibility job = render::MapStreamerCalculator::MakeJob(*camera, kSide, kSide, 2);
    std::vector<unsigned char> plain(kSide * kSide);
    std::shared_ptr<render::BoolArray> result;
    bench::RunRatio(
        state, 1.0, kSide * kSide,
        [&] {
            result = render::MapStreamerCalculator::DoCalculateMapBlockVisibility(camera, kSide, kSide, 2);
            benchmark::DoNotOptimize(result->values.data());
        },
        [&] {
            for (int i = 0; i < kSide * kSide; ++i) plain[i] = job.IsSeen(i);
            benchmark::DoNotOptimize(plain.data());
        });
    for (int i = 0; i < kSide * kSide; ++i)
        if (result->values[i] != plain[i]) {
            state.SkipWithError("the job and the plain loop disagree");
            break;
        }
}
BENCHMARK(MapBlocks)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
