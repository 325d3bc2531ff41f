/*
 * Converts one harmonics value into shader coefficients on a renderer's property block, by way of
 * a shared one-element array.
 */
#include "render/light_probe_utility.h"

#include "engine/graphics/material.h"

namespace render {

std::array<engine::SphericalHarmonicsL2, 1>& LightProbeUtility::sphericalHarmonics() {
    static std::array<engine::SphericalHarmonicsL2, 1> slot;
    return slot;
}

void LightProbeUtility::SetSHCoefficients(const engine::SphericalHarmonicsL2& value,
                                          engine::MeshRenderer& renderer) {
    auto& slot = sphericalHarmonics();
    slot[0] = value;
    engine::MaterialPropertyBlock block;
    // SetPropertyBlock replaces the whole block, so the current values are read first.
    renderer.GetPropertyBlock(block);
    engine::CopySHCoefficientArraysFrom(block, slot);
    renderer.SetPropertyBlock(block);
}

}  // namespace render
