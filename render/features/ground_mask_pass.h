// GroundMaskPass: the pass that both ground-mask features build: it draws registered cells, seen from
// the ground-footprint view of the rendered camera, into a small temporary target that shaders read
// through a global texture and a global view-projection matrix. What differs between the two masks
// (names, target size and format, the cells and their per-instance values) is the feature's.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/graphics/command_buffer.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/render_pass.h"
#include "engine/graphics/render_target.h"
#include "engine/graphics/renderer_data.h"
#include "render/features/cell_batch.h"
#include "render/features/cell_quad.h"
#include "render/features/feature_settings.h"

namespace render {

// The target one mask feature draws into and the names it publishes it under.
struct GroundMaskTarget {
    const char* profilerTag;
    const char* targetName;
    int divisor;  // of the camera target's width and height
    engine::RenderTextureFormat format;
    const char* globalTexture;
    const char* globalMatrix;
};

// The settings record of both mask features.
struct GroundMaskSettings {
    engine::RenderPassEvent renderPassEvent = engine::RenderPassEvent::BeforeRenderingOpaques;
    std::shared_ptr<engine::Material> maskMaterial;
    // Half the edge of the cell quad, in the cell's local units; also the culling half-size.
    float maskMeshMultiplier = 1.5f;
    // Honoured only inside the editor.
    bool useMask = true;
};

class GroundMaskPass : public engine::ScriptableRenderPass {
  public:
    static constexpr int kMaxInstances = engine::CommandBuffer::kMaxInstances;

    explicit GroundMaskPass(const GroundMaskTarget& target);

    void FrameCleanup(engine::CommandBuffer& cmd) override;
    void Configure(engine::CommandBuffer& cmd,
                   const engine::RenderTextureDescriptor& cameraTextureDescriptor) override;
    void Execute(engine::ScriptableRenderContext& context, engine::RenderingData& renderingData) override;

    std::shared_ptr<engine::Material> maskMaterial;
    std::shared_ptr<engine::Mesh> maskMesh;
    float cellSize = 0;
    bool useMask = true;
    std::string profilerTag;
    int maskRenderTargetID = 0;
    engine::RenderTargetIdentifier maskRenderTarget;
    // Allocated once; each frame fills the first entries it draws, the rest keep earlier values.
    std::vector<engine::Matrix4x4> matrices;
    std::vector<float> visibility;

  protected:
    // Runs the cell batch over the feature's registry; `inputs` carries everything but the arrays.
    virtual void DrawCells(engine::CommandBuffer& cmd, CellBatchInputs inputs) = 0;

  private:
    GroundMaskTarget target_;
    bool reportedNoMaterial_ = false;
};

// What both mask features share: their settings read from the renderer data's entry (defaults for
// what it does not give), and the pass they make from them at Create.
template <class Feature>
std::unique_ptr<Feature> MaskFeatureFromData(const engine::RendererFeatureData& data) {
    auto feature = NewFeature<Feature>(data);
    ReadSetting(data.settings, "renderPassEvent", feature->settings.renderPassEvent);
    ReadSetting(data.settings, "maskMeshMultiplier", feature->settings.maskMeshMultiplier);
    ReadSetting(data.settings, "useMask", feature->settings.useMask);
    feature->settings.maskMaterial = data.MaterialOf("maskMaterial");
    return feature;
}

template <class Pass, class Settings>
std::unique_ptr<Pass> MakeMaskPass(const Settings& settings) {
    auto pass = std::make_unique<Pass>();
    const float m = settings.maskMeshMultiplier;
    pass->maskMesh = BuildCellQuad(m);
    pass->cellSize = m;
    pass->maskMaterial = settings.maskMaterial;
    pass->useMask = engine::Application::isEditor() ? settings.useMask : true;
    pass->renderPassEvent = settings.renderPassEvent;
    return pass;
}

}  // namespace render
