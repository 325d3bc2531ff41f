// Frustum culling of the renderer registry for one camera.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/math/bounds.h"
#include "engine/math/plane.h"

namespace engine {

class Camera;
class MeshRenderer;

struct VisibleRenderer {
    MeshRenderer* renderer = nullptr;
    std::uint32_t layerBit = 0;  // the renderer's layer as a mask bit
    // Squared distance from the camera to the box centre, for sorting.
    float sqrDistance = 0;
};

struct CullingResults {
    const Camera* camera = nullptr;
    std::array<Plane, 6> planes;
    // In registry order.
    std::vector<VisibleRenderer> visibleRenderers;
};

// The enabled renderers with a mesh whose layer is in the camera's culling mask and whose world box is
// inside or straddles the camera's frustum (its own view and projection), all as of the frame's
// MeshRenderer::UpdateAll. Results reuse out's storage.
void Cull(const Camera& camera, CullingResults& out);

}  // namespace engine
