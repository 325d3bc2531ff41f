/*
 * Makes the square from four corners and two triangles, which share the diagonal from (-m, 0, -m)
 * to (m, 0, m).
 */
#include "render/features/cell_quad.h"

namespace render {

std::shared_ptr<engine::Mesh> BuildCellQuad(float m) {
    auto mesh = std::make_shared<engine::Mesh>("CellQuad");
    mesh->SetVertices({{-m, 0, -m}, {-m, 0, m}, {m, 0, m}, {m, 0, -m}});
    mesh->SetUVs({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    mesh->SetSubMeshCount(1);
    mesh->SetTriangles({0, 1, 2, 0, 2, 3}, 0);
    mesh->UploadMeshData(true);
    return mesh;
}

}  // namespace render
