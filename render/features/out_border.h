// OutBorder: the renderer feature that lays its map material over one flat square of the ground plane
// around the world origin, reaching BorderSize along x and z, for every camera before opaque objects,
// into the camera's current target.
#pragma once

#include <memory>
#include <string>

#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/renderer_data.h"
#include "engine/graphics/renderer_feature.h"
#include "render/features/missing_material.h"
#include "render/features/native_pass_flag.h"

namespace render {

class OutBorder : public engine::ScriptableRendererFeature {
  public:
    struct OutBorderSettings {
        std::shared_ptr<engine::Material> mapMaterial;
        float BorderSize = 400.0f;
    };

    class CustomRenderPass : public NativeRenderPassAlways {
      public:
        CustomRenderPass();
        // One draw of the square, identity transform, every pass of the material; the view and
        // projection stay as the pipeline has them.
        void Execute(engine::ScriptableRenderContext& context, engine::RenderingData& renderingData) override;

        std::shared_ptr<engine::Material> mapMaterial;
        std::shared_ptr<engine::Mesh> outBorderMesh;
        std::string profilerTag;
    };

    static std::unique_ptr<OutBorder> FromData(const engine::RendererFeatureData& data);
    // The square of half-size b at height 0, normals up.
    static std::shared_ptr<engine::Mesh> BuildSquare(float b);

    void Create() override;
    void AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData& renderingData) override;

    OutBorderSettings settings;
    CustomRenderPass* pass() const { return m_ScriptablePass.get(); }

  private:
    std::unique_ptr<CustomRenderPass> m_ScriptablePass;
    MissingMaterialGuard guard_;
};

}  // namespace render
