#include "engine/graphics/light_probes.h"

#include <stdexcept>

#include "engine/graphics/material.h"

namespace engine {
namespace {

// The basis constants and the band weights of the header's formula.
constexpr float kY0 = 0.282095f;
constexpr float kY1 = 0.488603f;
constexpr float kY2 = 1.092548f;
constexpr float kY20 = 0.315392f;
constexpr float kY22 = 0.546274f;
constexpr float kA1 = 2.0f / 3.0f;
constexpr float kA2 = 0.25f;

}  // namespace

const std::array<const char*, 7>& SHCoefficientNames() {
    static const std::array<const char*, 7> names{"vd_SHAr", "vd_SHAg", "vd_SHAb", "vd_SHBr",
                                                  "vd_SHBg", "vd_SHBb", "vd_SHC"};
    return names;
}

void CopySHCoefficientArraysFrom(MaterialPropertyBlock& block, std::span<const SphericalHarmonicsL2> values) {
    if (values.size() != 1)
        throw std::invalid_argument("a property block holds the probe lighting of exactly one renderer");
    const SphericalHarmonicsL2& sh = values[0];
    const auto& names = SHCoefficientNames();
    const float k1 = kA1 * kY1, k2 = kA2 * kY2, k3 = kA2 * kY20, k4 = kA2 * kY22;
    for (int ch = 0; ch < 3; ++ch) {
        auto L = [&](int i) { return sh(ch, i); };
        block.SetVector(names[static_cast<std::size_t>(ch)],
                        Vector4(k1 * L(3), k1 * L(1), k1 * L(2), kY0 * L(0) - k3 * L(6)));
        block.SetVector(names[static_cast<std::size_t>(3 + ch)],
                        Vector4(k2 * L(4), k2 * L(5), 3.0f * k3 * L(6), k2 * L(7)));
    }
    block.SetVector(names[6], Vector4(k4 * sh(0, 8), k4 * sh(1, 8), k4 * sh(2, 8), 1.0f));
}

}  // namespace engine
