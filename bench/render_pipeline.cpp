// The recording pipeline beside plain loops over the same data, in one run each:
//   RecordFrame: one camera's frame over 10,000 visible renderers plus one instanced draw of 1023
//     instances with a per-instance float array, beside pushing the same records into a plain vector.
//   Cull: culling 10,000 renderers' boxes against the camera, beside a plain loop over the same boxes
//     and planes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/ratio.h"
#include "engine/clock.h"
#include "engine/game_object.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/command_buffer.h"
#include "engine/graphics/culling.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/render_pipeline.h"
#include "engine/graphics/shader.h"
#include "engine/math/geometry_utility.h"
#include "engine/player.h"
#include "engine/transform.h"

namespace {

using namespace engine;

constexpr int kRenderers = 10000;
// Sizes both arrays of InstancedPass as well as the instance count it draws, so every instance has
// one matrix and one visibility value.
constexpr int kInstances = CommandBuffer::kMaxInstances;

// One pass that draws 1023 instances with a visibility array, through a pooled command buffer.
class InstancedPass : public ScriptableRenderPass {
  public:
    // Instances are laid out in rows of 32 on the x/z plane: instance 33 lands at (1, 0, 1) and
    // the last, 1022, at (30, 0, 31).
    InstancedPass(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material)
        : ScriptableRenderPass("Instanced"), mesh_(std::move(mesh)), material_(std::move(material)),
          matrices_(kInstances), visibility_(kInstances, 1.0f) {
        for (int i = 0; i < kInstances; ++i) matrices_[i] = Matrix4x4::Translate({float(i % 32), 0, float(i / 32)});
    }
    // The buffer goes back to the pool only after the context has executed it, since a released
    // buffer may be handed out again by a later Get.
    void Execute(ScriptableRenderContext& context, RenderingData&) override {
        CommandBuffer* cmd = CommandBufferPool::Get("Instanced");
        // Set anew for each frame although the values don't change, so the cost of filling the
        // block is timed; RecordFrame's baseline does the same.
        block_.SetFloatArray(visibilityId_, visibility_);
        cmd->DrawMeshInstanced(mesh_, 0, material_, 0, matrices_, kInstances, &block_);
        context.ExecuteCommandBuffer(*cmd);
        CommandBufferPool::Release(cmd);
    }
    // The fields are public because RecordFrame's baseline builds its instanced record from this
    // very data.
    std::shared_ptr<Mesh> mesh_;
    std::shared_ptr<Material> material_;
    std::vector<Matrix4x4> matrices_;
    std::vector<float> visibility_;
    MaterialPropertyBlock block_;
    int visibilityId_ = PropertyToID("_Visibility");
};

// Owns the pass and lends the renderer a raw pointer to it for each frame, so the feature has to
// outlive any use of the queue. Create has nothing to do because the pass arrives already built.
class InstancedFeature : public ScriptableRendererFeature {
  public:
    explicit InstancedFeature(std::unique_ptr<InstancedPass> pass) : pass_(std::move(pass)) {}
    void Create() override {}
    void AddRenderPasses(ScriptableRenderer& renderer, RenderingData&) override { renderer.EnqueuePass(pass_.get()); }
    std::unique_ptr<InstancedPass> pass_;
};

struct Scene {
    // Declared before player, which is initialised from it; members are constructed in declaration
    // order.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Player player{clock};
    Camera* camera = nullptr;
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    std::vector<MeshRenderer*> renderers;

    // visibleShare of the renderers in the camera's view, the rest beside it.
    explicit Scene(double visibleShare) {
        // The pipeline is static state shared by both benchmarks, so it is reset before the scene
        // is built and again when the scene goes.
        RenderPipeline::Reset();
        mesh = std::make_shared<Mesh>("Cube");
        // A single triangle, but its corners span -0.5 to 0.5 on all three axes, so it is bounded
        // by a unit cube.
        mesh->SetVertices({{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}});
        mesh->SetTriangles({0, 1, 2});
        mesh->UploadMeshData(true);
        ShaderPass pass;
        pass.name = "Main";
        material = std::make_shared<Material>(Shader::Create("Bench/Unlit", {pass}, RenderQueue::kGeometry, true), "M");
        material->SetEnableInstancing(true);
        material->SetColor("_Color", Color(1, 0, 0, 1));

        auto* cameraObject = GameObject::Create("Camera");
        cameraObject->transform()->SetPosition({0, 0, -10});
        camera = cameraObject->AddComponent<Camera>();
        camera->farClipPlane = 1000;
        const int visible = static_cast<int>(kRenderers * visibleShare);
        for (int i = 0; i < kRenderers; ++i) {
            auto* go = GameObject::Create("Renderer");
            // A 100 x 100 grid in front of the camera; the hidden ones behind it.
            const float x = float(i % 100) * 0.2f - 10, y = float((i / 100) % 100) * 0.1f - 5;
            // With a share of 0.5, renderer 4999 sits at (9.8, -0.1, 40), 50 units ahead of the
            // camera, and renderer 5000 at (-10, 0, -40), 30 units behind it.
            go->transform()->SetPosition({x, y, i < visible ? 40.0f : -40.0f});
            auto* r = go->AddComponent<MeshRenderer>();
            r->SetMesh(mesh);
            r->SetSharedMaterial(material);
            renderers.push_back(r);
        }
        // Runs once every renderer is placed and has its mesh; the baselines read bounds and
        // cached matrices later, and nothing moves after this.
        MeshRenderer::UpdateAll();
    }
    ~Scene() { RenderPipeline::Reset(); }
};

void RecordFrame(benchmark::State& state) {
    Scene scene(1.0);
    auto renderer = std::make_unique<ScriptableRenderer>();
    // The address is taken before the renderer is moved away. The move passes on ownership without
    // relocating the renderer, so the pointer stays good while the pipeline keeps it.
    auto* feature = static_cast<InstancedFeature*>(
        &renderer->AddFeature(std::make_unique<InstancedFeature>(std::make_unique<InstancedPass>(scene.mesh, scene.material))));
    RenderPipeline::SetRenderer(std::move(renderer));
    RenderPipeline::Render();
    if (RenderPipeline::lastFrame().cameras.size() != 1) state.SkipWithError("no camera frame");

    // The baseline pushes what the pipeline's records hold, from data gathered beforehand.
    InstancedPass& pass = *feature->pass_;
    std::vector<Record> plain;
    // A frame pushes 10,001 records and clear keeps the capacity, so the baseline never times a
    // reallocation.
    plain.reserve(kRenderers + 16);
    const auto meshData = scene.mesh->drawData();
    // Figures are per record, the instanced draw counting as one: a frame of 1 ms reports about
    // 100 ns.
    bench::RunRatio(
        state, 2.0, kRenderers + 1, [] { RenderPipeline::Render(); },
        [&] {
            plain.clear();
            // One snapshot of the globals serves the whole frame, while the material's properties
            // are snapshotted again for each record.
            const auto globals = Shader::globals().Snapshot();
            for (MeshRenderer* r : scene.renderers) {
                plain.push_back(record::Draw{r->gameObject()->name(), scene.mesh->name(), meshData, 0, scene.material,
                                             scene.material->properties().Snapshot(), 0, RenderQueue::kGeometry,
                                             r->cachedLocalToWorld(), nullptr, globals, {}});
            }
            pass.block_.SetFloatArray(pass.visibilityId_, pass.visibility_);
            // Copied every frame so that the record holds its own matrices, independent of the
            // pass's vector.
            auto matrices = std::make_shared<const std::vector<Matrix4x4>>(pass.matrices_.begin(), pass.matrices_.end());
            plain.push_back(record::DrawInstanced{scene.mesh->name(), meshData, 0, scene.material,
                                                  scene.material->properties().Snapshot(), 0, kInstances,
                                                  std::move(matrices), pass.block_.properties().Snapshot(), globals});
            benchmark::DoNotOptimize(plain.data());
        },
        "pushing the same records into a plain vector");
}
BENCHMARK(RecordFrame)->Unit(benchmark::kMicrosecond);

void Cull(benchmark::State& state) {
    Scene scene(0.5);
    CullingResults results;
    std::vector<Bounds> boxes;
    // Gathered in the order of scene.renderers, so index i names the same renderer in both lists.
    for (MeshRenderer* r : scene.renderers) boxes.push_back(r->bounds());
    const auto planes =
        GeometryUtility::CalculateFrustumPlanes(scene.camera->projectionMatrix() * scene.camera->worldToCameraMatrix());
    const Vector3 eye = scene.camera->position();
    std::vector<VisibleRenderer> plain;
    plain.reserve(kRenderers);
    bench::RunRatio(
        state, 1.5, kRenderers,
        [&] {
            engine::Cull(*scene.camera, results);
            benchmark::DoNotOptimize(results.visibleRenderers.data());
        },
        [&] {
            plain.clear();
            for (std::size_t i = 0; i < boxes.size(); ++i) {
                if (!GeometryUtility::TestPlanesAABB(planes, boxes[i])) continue;
                // The distance is kept squared, which spares a root: a box centred at (0, -5, 40)
                // seen from (0, 0, -10) stores 25 + 2500 = 2525.
                plain.push_back({scene.renderers[i], 1u, (boxes[i].center - eye).sqrMagnitude()});
            }
            benchmark::DoNotOptimize(plain.data());
        },
        "a plain loop over the same boxes and planes");
    // Compares the lists left by the last call of each side, by size only.
    if (results.visibleRenderers.size() != plain.size()) state.SkipWithError("culling and the plain loop disagree");
}
BENCHMARK(Cull)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
