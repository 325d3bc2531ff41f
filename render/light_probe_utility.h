// LightProbeUtility: gives a renderer a fixed probe lighting of its own through its property block,
// leaving the block's other values as they are.
#pragma once

#include <array>

#include "engine/graphics/light_probes.h"
#include "engine/graphics/mesh_renderer.h"

namespace render {

class LightProbeUtility {
  public:
    // Writes the shader coefficients of the value (engine::CopySHCoefficientArraysFrom) into a new
    // block filled from the renderer's current one, and gives it back to the renderer.
    static void SetSHCoefficients(const engine::SphericalHarmonicsL2& sphericalHarmonicsValue,
                                  engine::MeshRenderer& renderer);

  private:
    // One slot, made on first use and reused by every call.
    static std::array<engine::SphericalHarmonicsL2, 1>& sphericalHarmonics();
};

}  // namespace render
