// Replaying a recorded frame on OpenGL ES (Mesa's software rasteriser): the record translated and
// replayed (GlesReplay), beside the same draws issued straight to GL in a minimal loop (DirectGl: one
// program, per draw its matrix and colour, the mesh's vertex array, one draw call), at a small
// target, where the backend's own work shows, and at 1280 x 1280. Each runs in a process state of its
// own: alternating the two in one benchmark measured the software rasteriser's switching between
// them (the plain loop ran several times slower right after a replay), not either of them.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <glm/gtc/type_ptr.hpp>
#include <memory>
#include <vector>

#include "engine/game_object.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/gles/frame_translator.h"
#include "engine/graphics/gles/gl_mesh.h"
#include "engine/graphics/gles/gl_program.h"
#include "engine/graphics/gles/gles_replayer.h"
#include "engine/graphics/gles/test/replay_scene.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/render_pipeline.h"
#include "engine/player.h"
#include "engine/screen.h"
#include "engine/transform.h"

namespace {

using namespace engine;

constexpr int kRenderers = 400;

// Writes _Color, as the replay tests' solid shader does.
constexpr const char* kSolid = gles::testing::kSolidShader;

std::shared_ptr<Mesh> Cube() {
    auto mesh = std::make_shared<Mesh>("Cube");
    const float h = 0.5f;
    mesh->SetVertices(
        {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}});
    mesh->SetTriangles(
        {0, 2, 1, 0, 3, 2, 1, 2, 6, 1, 6, 5, 4, 7, 3, 4, 3, 0, 3, 7, 6, 3, 6, 2, 4, 0, 1, 4, 1, 5});
    mesh->UploadMeshData(false);
    return mesh;
}

// A camera over a 20 x 20 field of cubes, each with its own colour, recorded once.
struct Scene {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Player player{clock};
    gles::GlesDevice device;
    gles::GlesReplayer replayer{device};
    gles::FrameTranslator translator;
    std::shared_ptr<Mesh> cube = Cube();

    explicit Scene(int size) {
        Screen::SetResolution(size, size);
        Camera* camera = GameObject::Create("Camera")->AddComponent<Camera>();
        camera->clearFlags = CameraClearFlags::SolidColor;
        camera->backgroundColor = Color(0, 0, 0, 1);
        camera->fieldOfView = 60;
        ShaderPass pass;
        pass.name = "Main";
        pass.program = kSolid;
        auto shader = Shader::Create("Solid", {pass});
        for (int i = 0; i < kRenderers; ++i) {
            auto material = std::make_shared<Material>(shader, "m");
            material->SetColor(
                "_Color", Color(static_cast<float>(i % 20) / 20, static_cast<float>(i / 20) / 20, 0.5f, 1));
            auto* go = GameObject::Create("Cube");
            auto* r = go->AddComponent<MeshRenderer>();
            r->SetMesh(cube);
            r->SetSharedMaterial(material);
            go->transform()->SetPosition(
                {static_cast<float>(i % 20) - 9.5f, static_cast<float>(i / 20) - 9.5f, 20});
        }
        player.Step();
    }
    ~Scene() { RenderPipeline::Reset(); }
};

// Returns the draws the replay issued.
int Replay(Scene& scene) {
    auto report = scene.replayer.Replay(
        scene.translator.Translate(RenderPipeline::lastFrame(), Screen::width(), Screen::height()));
    glFinish();
    return report.errors.empty() ? report.draws : -1;
}

// The same draws, straight to GL: what the record holds, without the backend.
struct Direct {
    gles::GlProgram program{"Solid", kSolid};
    std::unique_ptr<gles::GlMesh> mesh;
    std::unique_ptr<gles::GlRenderTarget> target;
    std::vector<std::pair<glm::mat4, glm::vec4>> draws;
    glm::mat4 vp{1.0f};
    unsigned instances = 0;

    ~Direct() { glDeleteBuffers(1, &instances); }
    explicit Direct(Scene& scene) {
        glGenBuffers(1, &instances);
        glBindBuffer(GL_ARRAY_BUFFER, instances);
        glBufferData(GL_ARRAY_BUFFER, sizeof(glm::mat4), nullptr, GL_STREAM_DRAW);
        const auto& record = RenderPipeline::lastFrame();
        std::vector<float> positions;
        auto data = scene.cube->uploadedData();
        for (auto v : data->vertices) positions.insert(positions.end(), {v.x, v.y, v.z});
        std::vector<std::uint32_t> indices(data->subMeshes[0].begin(), data->subMeshes[0].end());
        mesh = std::make_unique<gles::GlMesh>(gles::GlMeshData{positions, {}, {}, indices, {}});
        target = std::make_unique<gles::GlRenderTarget>(gles::FindFormat("RGBA8"), Screen::width(),
                                                        Screen::height(), gles::GlDepth{24, true}, true);
        int colour = PropertyToID("_Color");
        for (const auto& r : record.cameras.at(0).records) {
            if (auto* begin = std::get_if<record::BeginCamera>(&r))
                vp = (begin->deviceProjection * begin->view).glm();
            if (auto* d = std::get_if<record::Draw>(&r)) {
                Vector4 c = *d->material->properties().Get<Vector4>(colour);
                draws.push_back({d->matrix.glm(), glm::vec4(c.x, c.y, c.z, c.w)});
            }
        }
    }
    void Run() {
        glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer());
        glViewport(0, 0, target->width(), target->height());
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        glUseProgram(program.id());
        glUniformMatrix4fv(program.Find("vd_MatrixVP")->location, 1, GL_FALSE, glm::value_ptr(vp));
        int colour = program.Find("_Color")->location;
        mesh->Bind();
        // The matrix reaches the shader as a per-instance attribute, as the backend hands it over.
        glBindBuffer(GL_ARRAY_BUFFER, instances);
        for (unsigned column = 0; column < 4; ++column) {
            glEnableVertexAttribArray(gles::kObjectToWorldAttribute + column);
            glVertexAttribPointer(
                gles::kObjectToWorldAttribute + column, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                reinterpret_cast<void*>(static_cast<uintptr_t>(column * sizeof(glm::vec4))));
            glVertexAttribDivisor(gles::kObjectToWorldAttribute + column, 1);
        }
        for (const auto& [m, c] : draws) {
            glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof m, glm::value_ptr(m));
            glUniform4fv(colour, 1, glm::value_ptr(c));
            mesh->Draw(0, 1);
        }
        glFinish();
    }
};

void GlesReplay(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    int draws = 0;
    for (auto _ : state) draws = Replay(scene);
    state.counters["draws"] = draws;
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(GlesReplay)->Arg(64)->Arg(1280)->Unit(benchmark::kMillisecond);

// The record's translation alone: the backend's share that touches no GL.
void GlesTranslate(benchmark::State& state) {
    Scene scene(64);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            scene.translator.Translate(RenderPipeline::lastFrame(), Screen::width(), Screen::height()));
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(GlesTranslate)->Unit(benchmark::kMillisecond);

void DirectGl(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    Direct direct(scene);
    for (auto _ : state) direct.Run();
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(DirectGl)->Arg(64)->Arg(1280)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
