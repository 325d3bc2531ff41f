// Frustum culling of the renderer registry for one camera.
#pragma once

#include <array>
#include <vector>

#include "engine/math/bounds.h"
#include "engine/math/plane.h"

namespace engine {

class Camera;
class MeshRenderer;

struct VisibleRenderer {
    MeshRenderer* renderer = nullptr;
    // Squared distance from the camera to the box centre, for sorting.
    float sqrDistance = 0;
};

struct CullingResults {
    const Camera* camera = nullptr;
    std::array<Plane, 6> planes;
    // In registry order.
    std::vector<VisibleRenderer> visibleRenderers;
};

// The enabled renderers with a mesh whose layer is in the camera's culling mask and whose world box (as
// of the frame's MeshRenderer::UpdateAll) is inside or straddles the camera's frustum (its own view and
// projection). Results reuse out's storage.
void Cull(const Camera& camera, CullingResults& out);

}  // namespace engine
