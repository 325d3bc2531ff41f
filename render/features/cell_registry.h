// CellRegistry: a class-wide list of cells that a feature draws every frame, in registration order.
//
// A registry holds a reference to each registered cell until it is unregistered or the list is
// cleared. Nothing checks for a cell held already: a cell registered twice is held, and drawn, twice.
// Main thread only.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

namespace render {

template <class Cell>
class CellRegistry {
  public:
    // Appends the cell; an empty reference adds nothing, since the passes read every entry as a cell.
    void Register(std::shared_ptr<Cell> cell) {
        if (cell) cells_.push_back(std::move(cell));
    }
    // Removes the first entry that is this very cell; the others keep their order.
    void Unregister(const Cell* cell) {
        auto it =
            std::find_if(cells_.begin(), cells_.end(), [cell](const auto& c) { return c.get() == cell; });
        if (it != cells_.end()) cells_.erase(it);
    }
    void Clear() { cells_.clear(); }

    const std::vector<std::shared_ptr<Cell>>& cells() const { return cells_; }
    int size() const { return static_cast<int>(cells_.size()); }

  private:
    std::vector<std::shared_ptr<Cell>> cells_;
};

}  // namespace render
