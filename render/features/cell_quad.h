// The cell quad: the flat square that every cell-drawing pass instances, 2m on a side in the cell's
// x-z plane, with texture coordinates over its corners; uploaded, its CPU copy dropped.
#pragma once

#include <memory>

#include "engine/graphics/mesh.h"

namespace render {

// m: half the edge (the features' mesh multiplier).
std::shared_ptr<engine::Mesh> BuildCellQuad(float m);

}  // namespace render
