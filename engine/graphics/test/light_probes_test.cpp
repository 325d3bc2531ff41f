// Light-probe coefficients in a property block: the seven vectors a shader evaluates give the
// irradiance of the spherical-harmonics value, coefficient by coefficient and channel by channel.
#include "engine/graphics/light_probes.h"

#include <gtest/gtest.h>

#include "engine/graphics/material.h"
#include "engine/testing/shaded_sh.h"

namespace enginetest {
namespace {

using namespace engine;
using engine::testing::ShadedSH;

// Irradiance over π of the value at the unit normal n, straight from the basis (the header's formula).
float Irradiance(const SphericalHarmonicsL2& sh, int ch, Vector3 n) {
    const float basis[9] = {0.282095f,
                            0.488603f * n.y,
                            0.488603f * n.z,
                            0.488603f * n.x,
                            1.092548f * n.x * n.y,
                            1.092548f * n.y * n.z,
                            0.315392f * (3 * n.z * n.z - 1),
                            1.092548f * n.x * n.z,
                            0.546274f * (n.x * n.x - n.y * n.y)};
    const float band[9] = {1, 2.0f / 3, 2.0f / 3, 2.0f / 3, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f};
    float e = 0;
    for (int i = 0; i < 9; ++i) e += band[i] * sh(ch, i) * basis[i];
    return e;
}

TEST(LightProbes, TheShaderCoefficientsEvaluateToTheIrradianceOfEachBasisFunction) {
    const Vector3 normals[] = {{0, 1, 0},
                               {0, 0, -1},
                               Vector3(1, 1, 1).normalized(),
                               Vector3(-0.3f, 0.2f, 0.9f).normalized(),
                               Vector3(0.8f, -0.6f, 0).normalized()};
    // One coefficient at a time, each channel its own, so a coefficient landing in the wrong slot or
    // channel shows.
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        SphericalHarmonicsL2 sh;
        sh(0, i) = 1.5f;
        sh(1, i) = -0.5f;
        sh(2, (i + 4) % 9) = 2;
        MaterialPropertyBlock block;
        const SphericalHarmonicsL2 one[] = {sh};
        CopySHCoefficientArraysFrom(block, one);
        for (Vector3 n : normals)
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(ShadedSH(block, ch, n), Irradiance(sh, ch, n), 1e-5f) << ch;
    }
    // A uniform radiance of 1 lights every surface with 1.
    SphericalHarmonicsL2 ambient;
    for (int ch = 0; ch < 3; ++ch) ambient(ch, 0) = 3.544908f;
    MaterialPropertyBlock block;
    const SphericalHarmonicsL2 one[] = {ambient};
    CopySHCoefficientArraysFrom(block, one);
    for (Vector3 n : normals) EXPECT_NEAR(ShadedSH(block, 1, n), 1, 1e-5f);
    // A block serves one renderer.
    EXPECT_THROW(CopySHCoefficientArraysFrom(block, {}), std::invalid_argument);
    const SphericalHarmonicsL2 two[] = {ambient, ambient};
    EXPECT_THROW(CopySHCoefficientArraysFrom(block, two), std::invalid_argument);
}

}  // namespace
}  // namespace enginetest
