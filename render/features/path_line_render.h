// PathLineRender: the renderer feature that draws a path over the ground and a marker at the clicked
// position, into the camera's current target before opaque objects. Each registered path cell gives
// two quads (the piece entering it and the piece leaving it), culled and drawn in one instanced draw;
// the first click-position cell gets one unculled quad. The lists are class-wide, shared by every
// renderer that carries the feature.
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
#include "render/features/path_grid_cell.h"

namespace render {

class PathLineRender : public engine::ScriptableRendererFeature {
  public:
    struct PathLineRenderSettings {
        engine::RenderPassEvent renderPassEvent = engine::RenderPassEvent::BeforeRenderingOpaques;
        std::shared_ptr<engine::Material> pathLineMaterial;
        std::shared_ptr<engine::Material> clickPosMaterial;
        float pathLinMeshMultiplier = 1.5f;
        float clickPosMeshMultiplier = 1.5f;
    };

    class CustomRenderPass : public NativeRenderPassAlways {
      public:
        CustomRenderPass();
        void Execute(engine::ScriptableRenderContext& context, engine::RenderingData& renderingData) override;

        std::shared_ptr<engine::Material> pathLineMaterial;
        std::shared_ptr<engine::Material> clickPosMaterial;
        std::shared_ptr<engine::Mesh> pathlineMesh;
        std::shared_ptr<engine::Mesh> clickPosMesh;
        // Half the edge of a path quad, for culling.
        float cellSize = 0;
        std::string profilerTag;
        // Made once; each frame fills the first entries it draws.
        std::vector<engine::Matrix4x4> matricesOutline;

      private:
        // The marker's material matters only once a click position is registered.
        MissingMaterialGuard markerGuard_;
    };

    static std::unique_ptr<PathLineRender> FromData(const engine::RendererFeatureData& data);

    void Create() override;
    // Enqueues the pass every frame (while it has its path material).
    void AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData& renderingData) override;

    static void RegisterCell(std::shared_ptr<PathGridCell> cell) { _cells().Register(std::move(cell)); }
    static void UnregisterCell(const std::shared_ptr<PathGridCell>& cell) { _cells().Unregister(cell.get()); }
    // Empties the path cells; the click positions stay.
    static void UnregisterAllCell() { _cells().Clear(); }

    static void RegisterPosCell(std::shared_ptr<GridCell> cell) { _posCells().Register(std::move(cell)); }
    // Without a cell: empties the click positions; the path cells stay.
    static void UnregisterCell() { _posCells().Clear(); }

    static CellRegistry<PathGridCell>& _cells() {
        static CellRegistry<PathGridCell> cells;
        return cells;
    }
    static CellRegistry<GridCell>& _posCells() {
        static CellRegistry<GridCell> cells;
        return cells;
    }

    PathLineRenderSettings settings;
    CustomRenderPass* pass() const { return m_ScriptablePass.get(); }

  private:
    // The quad of half-size `scale`, texture coordinates over its corners, no normals.
    static std::shared_ptr<engine::Mesh> GenMesh(float scale);

    std::unique_ptr<CustomRenderPass> m_ScriptablePass;
    MissingMaterialGuard guard_;
};

}  // namespace render
