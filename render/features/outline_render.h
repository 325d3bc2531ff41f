// OutlineRender: the renderer feature that draws the outline of every registered grid cell the camera
// sees, one instanced quad per cell, into the camera's current target before opaque objects. A
// class-wide switch, off at start, shows or hides all outlines; the cells come from its class-wide
// registry, shared by every renderer that carries the outline feature.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/render_pass.h"
#include "engine/graphics/renderer_data.h"
#include "engine/graphics/renderer_feature.h"
#include "render/features/cell_registry.h"
#include "render/features/grid_cell.h"
#include "render/features/missing_material.h"
#include "render/features/native_pass_flag.h"

namespace render {

class OutlineRender : public engine::ScriptableRendererFeature {
  public:
    struct MaskRenderSettings {
        engine::RenderPassEvent renderPassEvent = engine::RenderPassEvent::BeforeRenderingOpaques;
        std::shared_ptr<engine::Material> outlineMaterial;
        float outlineMeshMultiplier = 1.5f;
    };

    class CustomRenderPass : public NativeRenderPassAlways {
      public:
        CustomRenderPass();
        void Execute(engine::ScriptableRenderContext& context, engine::RenderingData& renderingData) override;

        std::shared_ptr<engine::Material> outlineMaterial;
        std::shared_ptr<engine::Mesh> outlineMesh;
        // Half the edge of the quad, for culling.
        float cellSize = 0;
        std::string profilerTag;
        // Made once; each frame fills the first entries it draws.
        std::vector<engine::Matrix4x4> matricesOutline;
    };

    static std::unique_ptr<OutlineRender> FromData(const engine::RendererFeatureData& data);

    void Create() override;
    // Enqueues the pass every frame (while it has its material).
    void AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData& renderingData) override;

    static void RegisterCell(std::shared_ptr<GridCell> cell) { _cells().Register(std::move(cell)); }
    static void UnregisterCell(const std::shared_ptr<GridCell>& cell) { _cells().Unregister(cell.get()); }
    // Shows or hides every outline at once; hidden at start.
    static void SetVisible(bool visible) { _visible() = visible; }

    static CellRegistry<GridCell>& _cells() {
        static CellRegistry<GridCell> cells;
        return cells;
    }
    static bool& _visible() {
        static bool visible = false;
        return visible;
    }

    MaskRenderSettings settings;
    CustomRenderPass* pass() const { return m_ScriptablePass.get(); }

  private:
    std::unique_ptr<CustomRenderPass> m_ScriptablePass;
    MissingMaterialGuard guard_;
};

}  // namespace render
