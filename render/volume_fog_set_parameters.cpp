/*
 * Start takes the renderer's shared material once and Update writes the two box corners to that
 * one each frame, so a material given to the renderer later is not picked up.
 */
#include "render/volume_fog_set_parameters.h"

#include <stdexcept>

#include "engine/game_object.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/transform.h"

namespace render {

void VolumeFogSetParameters::Start() {
    auto* renderer = GetComponent<engine::MeshRenderer>();
    _fogMaterial = renderer ? renderer->sharedMaterial() : nullptr;
    if (!_fogMaterial)
        throw std::runtime_error("VolumeFogSetParameters needs a mesh renderer with a material on " +
                                 gameObject()->name());
}

void VolumeFogSetParameters::Update() {
    if (!_fogMaterial) return;
    static const int boundsMin = engine::PropertyToID("_boundsMin");
    static const int boundsMax = engine::PropertyToID("_boundsMax");
    const engine::Vector3 c = transform()->position();
    // Half the scale lies on each side of the centre: position (10, 0, 5) with scale (4, 2, 6)
    // gives (8, -1, 2) to (12, 1, 8).
    const engine::Vector3 half = transform()->localScale() * 0.5f;
    _fogMaterial->SetVector(boundsMin, engine::Vector4(c - half, 0));
    _fogMaterial->SetVector(boundsMax, engine::Vector4(c + half, 0));
}

}  // namespace render
