// A running Player with the render layer reset: cameras and renderers on game objects, a unit cube and
// simple shaders and materials made in the test.
#pragma once

#include <memory>
#include <string>

#include "engine/game_object.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/culling.h"
#include "engine/graphics/graphics_device.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/render_pipeline.h"
#include "engine/graphics/shader.h"
#include "engine/screen.h"
#include "engine/test/engine_fixture.h"
#include "engine/transform.h"

namespace rendertest {

using namespace engine;

// Render state here is static and outlives a test, so it is reset on both sides of each one: a
// test neither inherits settings from an earlier one nor leaks its own.
class RenderTest : public enginetest::EngineTest {
  protected:
    // The base goes first, so the resets below have the last word on what the test body sees. The
    // fixed 1280x720 gives a 16:9 aspect whatever the default resolution is.
    void SetUp() override {
        EngineTest::SetUp();
        RenderPipeline::Reset();
        Shader::ResetGlobals();
        GraphicsDevice::SetClipConvention(ClipConvention::GL());
        Screen::SetResolution(1280, 720);
    }
    // The base tears down first, so render state touched during that step is cleared as well.
    void TearDown() override {
        EngineTest::TearDown();
        RenderPipeline::Reset();
        Shader::ResetGlobals();
        GraphicsDevice::SetClipConvention(ClipConvention::GL());
        Screen::Reset();
    }

    // A camera at the origin looking along +z (fov 60, near 0.3, far 100).
    Camera* MakeCamera(const std::string& name, float depth = 0) {
        // Only the far plane and depth are set here; field of view, near plane and pose are the
        // defaults of new objects.
        Camera* camera = GameObject::Create(name)->AddComponent<Camera>();
        camera->farClipPlane = 100;
        camera->depth = depth;
        return camera;
    }

    static std::shared_ptr<Mesh> Cube(float half = 0.5f) {
        auto mesh = std::make_shared<Mesh>("Cube");
        const float h = half;
        // Corners 0 to 3 lie at z = -h and corners 4 to 7 at z = +h, with corner i + 4 directly
        // behind corner i.
        mesh->SetVertices({{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}});
        // Both z faces are wound so that (b - a) x (c - a) points outward: -z for 0, 2, 1 and +z
        // for 4, 5, 6.
        mesh->SetTriangles({0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7});
        mesh->UploadMeshData(true);
        return mesh;
    }

    // A shader with one pass of each listed tag (untagged: the default unlit tag).
    static std::shared_ptr<Shader> MakeShader(const std::string& name, std::vector<std::string> tags = {""},
                                              int queue = RenderQueue::kGeometry) {
        std::vector<ShaderPass> passes;
        for (const auto& tag : tags) {
            ShaderPass p;
            // Passes keep the order of the tags, so a tag's index is its pass index. An empty tag
            // leaves lightMode at the ShaderPass default.
            p.name = tag.empty() ? "Main" : tag;
            if (!tag.empty()) p.lightMode = ShaderTagId(tag);
            passes.push_back(p);
        }
        return Shader::Create(name, passes, queue, true);
    }

    static std::shared_ptr<Material> MakeMaterial(const std::string& name, std::shared_ptr<Shader> shader) {
        auto m = std::make_shared<Material>(std::move(shader), name);
        m->SetEnableInstancing(true);
        return m;
    }

    MeshRenderer* MakeRenderer(const std::string& name, Vector3 position, std::shared_ptr<Material> material,
                               int layer = 0) {
        // Each renderer gets its own Cube, so two of them never share a mesh even with one
        // material; a test that needs a shared mesh must set it afterwards.
        MeshRenderer* r = GameObject::Create(name)->AddComponent<MeshRenderer>();
        r->SetMesh(Cube());
        r->SetSharedMaterial(std::move(material));
        r->gameObject()->transform()->SetPosition(position);
        r->gameObject()->SetLayer(layer);
        return r;
    }

    // Culls as the pipeline does, after the frame's refresh of the renderers' boxes.
    static void CullNow(const Camera& camera, CullingResults& results) {
        MeshRenderer::UpdateAll();
        Cull(camera, results);
    }

    // Picks the records of type R, in recorded order, from one camera of the last frame. The
    // pointers refer to the pipeline's own records, so read them before another frame or a reset.
    // An index past the recorded cameras gives an empty list.
    template <class R>
    std::vector<const R*> RecordsOf(std::size_t camera = 0) const {
        std::vector<const R*> out;
        const auto& cameras = RenderPipeline::lastFrame().cameras;
        if (camera >= cameras.size()) return out;
        for (const auto& r : cameras[camera].records)
            if (auto* p = std::get_if<R>(&r)) out.push_back(p);
        return out;
    }
};

}  // namespace rendertest
