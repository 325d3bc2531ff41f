// PathLineRender's class-wide lists, shared by every renderer that carries the path-line feature: the
// path cells whose segments are drawn, and the grid cells of the click positions.
#pragma once

#include <memory>

#include "render/features/cell_registry.h"
#include "render/features/grid_cell.h"
#include "render/features/path_grid_cell.h"

namespace render {

class PathLineRender {
  public:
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
};

}  // namespace render
