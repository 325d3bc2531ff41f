// OutlineRender's class-wide list of the grid cells whose outlines are drawn, shared by every renderer
// that carries the outline feature.
#pragma once

#include <memory>

#include "render/features/cell_registry.h"
#include "render/features/grid_cell.h"

namespace render {

class OutlineRender {
  public:
    static void RegisterCell(std::shared_ptr<GridCell> cell) { _cells().Register(std::move(cell)); }
    static void UnregisterCell(const std::shared_ptr<GridCell>& cell) { _cells().Unregister(cell.get()); }

    static CellRegistry<GridCell>& _cells() {
        static CellRegistry<GridCell> cells;
        return cells;
    }
};

}  // namespace render
