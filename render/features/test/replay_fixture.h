// Render features replayed on OpenGL ES with the demo's shaders: pooled targets copied out after the
// camera's frame, read back as images (written to test-output/render), sampled where a world point
// lands, and meshes with outward faces wound as the replay expects.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/graphics/gles/engine_resources.h"
#include "engine/graphics/gles/frame_translator.h"
#include "engine/graphics/gles/gles_device.h"
#include "engine/graphics/gles/gles_replayer.h"
#include "engine/graphics/gles/rgba_image.h"
#include "engine/graphics/scriptable_renderer.h"
#include "render/features/test/feature_fixture.h"

namespace render::testing::replay {

using namespace engine;

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A demo shader as the build packs it: each pass's source file as its program.
inline std::shared_ptr<Shader> DemoShader(const std::string& file, const std::string& name) {
    const char* source = std::getenv("VANDREL_SOURCE_DIR");
    const std::string folder = std::string(source ? source : ".") + "/examples/demo/shaders/";
    nlohmann::json json = nlohmann::json::parse(ReadText(folder + file + ".shader.json"));
    for (auto& pass : json["passes"]) {
        pass["program"] = ReadText(folder + pass["source"].get<std::string>());
        pass.erase("source");
    }
    const std::string text = json.dump();
    return ParseShader(name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// A mesh of quads given by their corners; each triangle is wound so that its front (clockwise on
// screen) faces the quad's outward normal, and every vertex carries that normal.
struct Quad {
    Vector3 a, b, c, d;  // in order round the quad
    Vector3 normal;
};
inline std::shared_ptr<Mesh> QuadMesh(const std::string& name, const std::vector<Quad>& quads) {
    std::vector<Vector3> vertices, normals;
    std::vector<std::int32_t> triangles;
    for (const Quad& q : quads) {
        const auto base = static_cast<std::int32_t>(vertices.size());
        for (Vector3 v : {q.a, q.b, q.c, q.d}) {
            vertices.push_back(v);
            normals.push_back(q.normal);
        }
        const bool clockwise = Vector3::Dot(Vector3::Cross(q.b - q.a, q.c - q.a), q.normal) > 0;
        for (std::int32_t i : clockwise ? std::vector<std::int32_t>{0, 1, 2, 0, 2, 3}
                                        : std::vector<std::int32_t>{0, 2, 1, 0, 3, 2})
            triangles.push_back(base + i);
    }
    auto mesh = std::make_shared<Mesh>(name);
    mesh->SetVertices(std::move(vertices));
    mesh->SetNormals(std::move(normals));
    mesh->SetTriangles(std::move(triangles));
    mesh->UploadMeshData(true);
    return mesh;
}

// A closed box of half-size h about the origin.
inline std::shared_ptr<Mesh> BoxMesh(float h = 0.5f) {
    std::vector<Quad> faces;
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-1.0f, 1.0f}) {
            auto point = [&](float u, float v) {
                float p[3];
                p[axis] = side * h;
                p[(axis + 1) % 3] = u * h;
                p[(axis + 2) % 3] = v * h;
                return Vector3(p[0], p[1], p[2]);
            };
            float n[3] = {0, 0, 0};
            n[axis] = side;
            faces.push_back(
                {point(-1, -1), point(1, -1), point(1, 1), point(-1, 1), Vector3(n[0], n[1], n[2])});
        }
    return QuadMesh("Box", faces);
}

// A flat square of half-size h in the x-z plane, facing +y.
inline std::shared_ptr<Mesh> FloorMesh(float h) {
    return QuadMesh("Floor", {{{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}, {0, 1, 0}}});
}

// Copies pooled targets into render textures after the transparent objects, while they are held.
class CapturePass : public ScriptableRenderPass {
  public:
    CapturePass() : ScriptableRenderPass("Capture") { renderPassEvent = RenderPassEvent::AfterRendering; }
    void Execute(ScriptableRenderContext& context, RenderingData&) override {
        CommandBuffer cmd("Capture");
        for (const auto& [id, texture] : captures) cmd.Blit(RenderTargetIdentifier(id), texture);
        context.ExecuteCommandBuffer(cmd);
    }
    std::vector<std::pair<int, std::shared_ptr<RenderTexture>>> captures;
};

class CaptureFeature : public ScriptableRendererFeature {
  public:
    explicit CaptureFeature(CapturePass* pass) : pass_(pass) {}
    void Create() override {}
    void AddRenderPasses(ScriptableRenderer& renderer, RenderingData&) override {
        renderer.EnqueuePass(pass_);
    }

  private:
    CapturePass* pass_;
};

class ReplayTest : public FeatureTest {
  protected:
    static void SetUpTestSuite() {
        // Never destroyed: the driver stays loaded to the end, so its own allocations stay reachable.
        if (!device_) device_ = new gles::GlesDevice();
    }
    void SetUp() override {
        FeatureTest::SetUp();
        replayer_ = std::make_unique<gles::GlesReplayer>(*device_);
    }
    void TearDown() override {
        replayer_.reset();
        FeatureTest::TearDown();
    }
    // The features of the entries, then the capture of each named target into a texture like it.
    void UseWithCapture(std::vector<RendererFeatureData> entries,
                        std::vector<std::pair<const char*, RenderTextureDescriptor>> targets) {
        UseFeatures(std::move(entries));
        for (auto& [name, descriptor] : targets) {
            auto texture = std::make_shared<RenderTexture>(descriptor, name);
            capture_.captures.emplace_back(PropertyToID(name), texture);
        }
        RenderPipeline::renderer().AddFeature(std::make_unique<CaptureFeature>(&capture_));
    }
    void RenderAndReplay() {
        Frame();
        ASSERT_TRUE(RenderPipeline::lastFrame().issues.empty())
            << RenderPipeline::lastFrame().issues[0].Message();
        auto report = replayer_->Replay(
            translator_.Translate(RenderPipeline::lastFrame(), Screen::width(), Screen::height()));
        ASSERT_TRUE(report.errors.empty()) << report.errors[0];
    }
    gles::RgbaImage Captured(std::size_t index) {
        const auto& texture = capture_.captures.at(index).second;
        return replayer_->ReadBack(gles::TargetRef::OfRenderTexture(
            texture->instanceId(), gles::DescriptorOf(texture->descriptor())));
    }
    gles::RgbaImage Screenshot() { return replayer_->ReadBack(gles::TargetRef::Screen()); }
    static void Save(const gles::RgbaImage& image, const std::string& name) {
        const auto folder = std::filesystem::current_path() / "test-output" / "render";
        std::filesystem::create_directories(folder);
        gles::WritePng((folder / (name + ".png")).string(), image);
    }
    // The pixel of the image that a world point lands on through a view-projection matrix.
    static const std::uint8_t* Sample(const gles::RgbaImage& image, const Matrix4x4& vp, Vector3 p) {
        const Vector4 clip = vp * Vector4(p, 1);
        const float u = clip.x / clip.w * 0.5f + 0.5f, v = clip.y / clip.w * 0.5f + 0.5f;
        const int x = std::clamp(static_cast<int>(u * static_cast<float>(image.width)), 0, image.width - 1);
        // The image holds its top row first; texture coordinate v = 1 is the top.
        const int y =
            std::clamp(static_cast<int>((1 - v) * static_cast<float>(image.height)), 0, image.height - 1);
        return image.at(x, y);
    }

    static inline gles::GlesDevice* device_ = nullptr;
    std::unique_ptr<gles::GlesReplayer> replayer_;
    gles::FrameTranslator translator_;
    CapturePass capture_;
};

}  // namespace render::testing::replay
