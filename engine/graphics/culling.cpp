#include "engine/graphics/culling.h"

#include "engine/graphics/camera.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/math/geometry_utility.h"

namespace engine {

void Cull(const Camera& camera, CullingResults& out) {
    out.camera = &camera;
    out.planes = GeometryUtility::CalculateFrustumPlanes(camera.projectionMatrix() * camera.worldToCameraMatrix());
    out.visibleRenderers.clear();
    const Vector3 eye = camera.position();
    const std::uint32_t mask = camera.cullingMask;
    for (MeshRenderer* r : MeshRenderer::allRenderers()) {
        if (!r->mesh() || (mask & (1u << r->layer())) == 0) continue;
        const Bounds& b = r->cachedBounds();
        if (!GeometryUtility::TestPlanesAABB(out.planes, b)) continue;
        out.visibleRenderers.push_back({r, (b.center - eye).sqrMagnitude()});
    }
}

}  // namespace engine
