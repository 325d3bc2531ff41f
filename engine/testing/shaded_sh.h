// What a shader computes from the seven light-probe coefficient vectors a property block holds
// (see engine/graphics/light_probes.h), for tests that check the vectors written into a block.
#pragma once

#include <cstddef>

#include "engine/graphics/light_probes.h"
#include "engine/graphics/material.h"

namespace engine::testing {

// The lighting of channel ch (0 red, 1 green, 2 blue) at the unit normal n.
inline float ShadedSH(const MaterialPropertyBlock& block, int ch, Vector3 n) {
    const auto& names = SHCoefficientNames();
    const Vector4 a = block.GetVector(names[static_cast<std::size_t>(ch)]);
    const Vector4 b = block.GetVector(names[static_cast<std::size_t>(3 + ch)]);
    const Vector4 c = block.GetVector(names[6]);
    const float cc = ch == 0 ? c.x : ch == 1 ? c.y : c.z;
    return Vector4::Dot(a, Vector4(n, 1)) +
           Vector4::Dot(b, Vector4(n.x * n.y, n.y * n.z, n.z * n.z, n.z * n.x)) +
           cc * (n.x * n.x - n.y * n.y);
}

}  // namespace engine::testing
