/*
 * Finds what one camera can see by testing the registry's cached entries against its layer mask
 * and then its frustum planes.
 */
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
    for (const MeshRenderer::CullEntry& e : MeshRenderer::cullEntries()) {
        // The cheap bit test comes first: layer bit 4 against mask 3 gives 0, so that box skips
        // the plane tests.
        if (!e.renderer || (mask & e.layerBit) == 0) continue;
        if (!GeometryUtility::TestPlanesAABB(out.planes, e.bounds)) continue;
        out.visibleRenderers.push_back({e.renderer, e.layerBit, (e.bounds.center - eye).sqrMagnitude()});
    }
}

}  // namespace engine
