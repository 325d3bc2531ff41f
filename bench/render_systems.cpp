// The render subsystem's per-frame helpers for the scripts:
//   MapBlocks: which of 256 x 256 ground blocks a camera sees, one parallel job over all of them (on
//     every job worker), beside a plain serial loop of the same tests on the main thread.
//   Skinning: a frame of 100 skinned models of 100 bones each (ten limbs of ten bones; one palette job
//     per model), time per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/ratio.h"
#include "engine/clock.h"
#include "engine/game_object.h"
#include "engine/graphics/camera.h"
#include "engine/player.h"
#include "engine/transform.h"
#include "render/systems/gpu_skinning.h"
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
    const render::CalculateBlockVisibility job =
        render::MapStreamerCalculator::MakeJob(*camera, kSide, kSide, 2);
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
        },
        "a plain serial loop of the same tests");
    for (int i = 0; i < kSide * kSide; ++i)
        if (result->values[i] != plain[i]) {
            state.SkipWithError("the job and the plain loop disagree");
            break;
        }
}
BENCHMARK(MapBlocks)->Unit(benchmark::kMicrosecond)->UseRealTime();

void Skinning(benchmark::State& state) {
    constexpr int kModels = 100, kBones = 100;
    auto clock = std::make_shared<ManualClock>();
    Player player{clock};
    std::vector<Transform*> roots;
    for (int m = 0; m < kModels; ++m) {
        GameObject* model = GameObject::Create("Model");
        model->transform()->SetPosition({static_cast<float>(m), 0, 0});
        auto* skin = model->AddComponent<render::GpuSkinning>();
        // Ten limbs of ten bones each, as a skeleton's tree is shallow.
        Transform* parent = model->transform();
        for (int b = 0; b < kBones; ++b) {
            if (b % 10 == 0) parent = model->transform();
            GameObject* bone = GameObject::Create("Bone");
            bone->transform()->SetParent(parent, false);
            bone->transform()->SetLocalPosition({0, 0.1f, 0});
            bone->transform()->SetLocalEulerAngles({0, 0, 1});
            skin->bones.emplace_back(bone->transform());
            skin->bindPoses.push_back(bone->transform()->worldToLocalMatrix());
            parent = bone->transform();
        }
        for (int limb = 0; limb < 10; ++limb) roots.push_back(model->transform()->GetChild(limb));
    }
    int frame = 0;
    for (auto _ : state) {
        for (Transform* root : roots) root->SetLocalEulerAngles({0, 0, static_cast<float>(frame % 30)});
        clock->Advance(0.02);
        player.Step();
        ++frame;
    }
    state.counters["bones_per_frame"] = kModels * kBones;
}
BENCHMARK(Skinning)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
