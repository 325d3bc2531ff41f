/*
 * Lays one flat quad into each camera's target from data fixed when Create runs. Create builds the
 * mesh and hands it to a new pass with the material, AddRenderPasses queues that pass, and Execute
 * records and submits the single draw. A later change to settings has no effect until Create runs
 * again, and Create has to come before AddRenderPasses, which dereferences the pass.
 */
#include "render/features/out_border.h"

#include "engine/graphics/render_context.h"
#include "engine/graphics/scriptable_renderer.h"
#include "render/features/feature_settings.h"
#include "render/features/pooled_command_buffer.h"

namespace render {

OutBorder::CustomRenderPass::CustomRenderPass()
    : NativeRenderPassAlways("OutBorder"), profilerTag("OutBorder") {
    renderPassEvent = engine::RenderPassEvent::BeforeRenderingOpaques;
}

void OutBorder::CustomRenderPass::Execute(engine::ScriptableRenderContext& context, engine::RenderingData&) {
    PooledCommandBuffer cmd(profilerTag);
    cmd->DrawMesh(outBorderMesh, engine::Matrix4x4::identity(), mapMaterial, 0, -1);
    context.ExecuteCommandBuffer(*cmd);
    // Runs before cmd's destructor returns the buffer to the pool, so it goes back empty.
    cmd->Clear();
}

std::shared_ptr<engine::Mesh> OutBorder::BuildSquare(float b) {
    auto mesh = std::make_shared<engine::Mesh>("OutBorder");
    mesh->SetVertices({{-b, 0, -b}, {-b, 0, b}, {b, 0, b}, {b, 0, -b}});
    mesh->SetUVs({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    mesh->SetNormals({{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}});
    mesh->SetSubMeshCount(1);
    // In both triangles (second - first) x (third - first) points to +y, in agreement with the
    // normals; reversing the order would turn the face downwards.
    mesh->SetTriangles({0, 1, 2, 0, 2, 3}, 0);
    mesh->UploadMeshData(true);
    return mesh;
}

std::unique_ptr<OutBorder> OutBorder::FromData(const engine::RendererFeatureData& data) {
    auto feature = NewFeature<OutBorder>(data);
    ReadSetting(data.settings, "BorderSize", feature->settings.BorderSize);
    feature->settings.mapMaterial = data.MaterialOf("mapMaterial");
    return feature;
}

void OutBorder::Create() {
    auto pass = std::make_unique<CustomRenderPass>();
    pass->outBorderMesh = BuildSquare(settings.BorderSize);
    pass->mapMaterial = settings.mapMaterial;
    m_ScriptablePass = std::move(pass);
}

void OutBorder::AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData&) {
    if (!guard_.Present(m_ScriptablePass->mapMaterial, "OutBorder", "mapMaterial")) return;
    renderer.EnqueuePass(m_ScriptablePass.get());
}

}  // namespace render
