// The cell batch of 10,000 grid cells (the parallel cull, the ordered gather of up to 1023 instances
// and the one recorded draw) beside a plain serial loop doing the same corner tests and copies. The
// ratio is taken with every thread of the process held to one core, and again on all cores.
#include "render/features/cell_batch.h"

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/ratio.h"
#include "engine/graphics/command_buffer.h"
#include "engine/graphics/shader.h"
#include "engine/job_handle.h"
#include "engine/math/quaternion.h"
#include "render/features/cell_quad.h"
#include "render/features/culling_job.h"
#include "render/features/grid_cell.h"
#include "render/features/ground_footprint_projection.h"

namespace {

using engine::Matrix4x4;
using engine::Vector3;

constexpr int kCells = 10000;

// Every thread of the process (the job workers included) on the given CPUs.
void PinProcess(const cpu_set_t& cpus) {
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return;
    while (dirent* entry = readdir(tasks)) {
        const pid_t tid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (tid > 0) sched_setaffinity(tid, sizeof cpus, &cpus);
    }
    closedir(tasks);
}

struct Field {
    std::vector<std::shared_ptr<render::GridCell>> cells;
    std::shared_ptr<engine::Material> material;
    std::shared_ptr<engine::Mesh> mesh = render::BuildCellQuad(1.5f);
    std::vector<Matrix4x4> matrices = std::vector<Matrix4x4>(1023, Matrix4x4::identity());
    std::vector<float> visibility = std::vector<float>(1023, 0.0f);
    Matrix4x4 vp;

    Field() {
        // 100 × 100 cells 3 units apart; the view sees the near part, so the gather fills up.
        for (int z = 0; z < 100; ++z)
            for (int x = 0; x < 100; ++x) {
                const Vector3 p{3.0f * static_cast<float>(x - 50), 0, 3.0f * static_cast<float>(z - 50)};
                cells.push_back(std::make_shared<render::GridCell>(nullptr, p, Matrix4x4::Translate(p)));
                if ((x + z) % 3 == 0) cells.back()->SetVisibility();
            }
        vp = render::GroundFootprintProjection({0, 30, -40}, engine::Quaternion::Euler(50, 0, 0), 60,
                                               16.0f / 9, false)
                 .viewProjection;
        engine::ShaderPass pass;
        pass.name = "Mask";
        material = std::make_shared<engine::Material>(
            engine::Shader::Create("Bench/Mask", {pass}, 2000, true), "Mask");
        material->SetEnableInstancing(true);
    }
};

void CellBatch(benchmark::State& state) {
    static Field field;
    cpu_set_t all;
    sched_getaffinity(0, sizeof all, &all);
    engine::ScheduleParallelFor(render::CullingJob{}, 0, 1).Complete();  // the workers exist from here
    if (state.range(0) == 1) {
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &one);
                break;
            }
        PinProcess(one);
    }
    const int visibilityId = engine::PropertyToID("_Visibility");
    engine::CommandBuffer cmd("MaskRender");
    std::vector<Matrix4x4> plainMatrices(1023);
    std::vector<float> plainVisibility(1023);
    int drawn = 0;
    bench::RunRatio(
        state, state.range(0) == 1 ? 1.3 : 1.1, kCells,
        [&] {
            const render::InstanceArray arrays[] = {{visibilityId, field.visibility}};
            const auto& cells = field.cells;
            drawn = render::RunCellBatch(
                cmd, {field.vp, 1.5f, field.matrices, arrays, field.mesh, field.material}, kCells,
                [&](int i) { return cells[i]->TransformMatrix(); },
                [&](int i, int slot) { field.visibility[slot] = cells[i]->Visibility(); });
            cmd.Clear();
        },
        [&] {
            int count = 0;
            for (const auto& cell : field.cells) {
                if (!render::QuadInView(field.vp, cell->TransformMatrix(), 1.5f) || count == 1023) continue;
                plainMatrices[count] = cell->TransformMatrix();
                plainVisibility[count] = cell->Visibility();
                ++count;
            }
            benchmark::DoNotOptimize(count);
            benchmark::ClobberMemory();
        },
        "a plain serial loop of the same corner tests and copies");
    state.counters["drawn"] = drawn;
    state.counters["cores"] = state.range(0) == 1 ? 1 : CPU_COUNT(&all);
    PinProcess(all);
}
BENCHMARK(CellBatch)->Arg(1)->Arg(0)->ArgNames({"one_core"})->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
