// Hand-set probe lighting: the shader coefficients the engine writes for a spherical-harmonics value
// evaluate to the irradiance of that value, and the component gives them to its renderer's block on
// its first frame, keeping the block's other values.
#include "render/light_probe_utility.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/graphics/test/render_fixture.h"
#include "render/set_spherical_harmonics_data.h"

namespace render::testing {
namespace {

using namespace engine;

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

// What a shader computes from the seven vectors.
float Shaded(const MaterialPropertyBlock& block, int ch, Vector3 n) {
    const auto& names = SHCoefficientNames();
    const Vector4 a = block.GetVector(names[static_cast<std::size_t>(ch)]);
    const Vector4 b = block.GetVector(names[static_cast<std::size_t>(3 + ch)]);
    const Vector4 c = block.GetVector(names[6]);
    const float cc = ch == 0 ? c.x : ch == 1 ? c.y : c.z;
    return Vector4::Dot(a, Vector4(n, 1)) +
           Vector4::Dot(b, Vector4(n.x * n.y, n.y * n.z, n.z * n.z, n.z * n.x)) +
           cc * (n.x * n.x - n.y * n.y);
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
                EXPECT_NEAR(Shaded(block, ch, n), Irradiance(sh, ch, n), 1e-5f) << ch;
    }
    // A uniform radiance of 1 lights every surface with 1.
    SphericalHarmonicsL2 ambient;
    for (int ch = 0; ch < 3; ++ch) ambient(ch, 0) = 3.544908f;
    MaterialPropertyBlock block;
    const SphericalHarmonicsL2 one[] = {ambient};
    CopySHCoefficientArraysFrom(block, one);
    for (Vector3 n : normals) EXPECT_NEAR(Shaded(block, 1, n), 1, 1e-5f);
    // A block serves one renderer.
    EXPECT_THROW(CopySHCoefficientArraysFrom(block, {}), std::invalid_argument);
    const SphericalHarmonicsL2 two[] = {ambient, ambient};
    EXPECT_THROW(CopySHCoefficientArraysFrom(block, two), std::invalid_argument);
}

class SphericalHarmonicsDataTest : public rendertest::RenderTest {};

TEST_F(SphericalHarmonicsDataTest, OnTheFirstFrameTheRendererTakesTheValueAndKeepsItsOtherBlockValues) {
    MeshRenderer* renderer = MakeRenderer("Statue", {0, 0, 0}, MakeMaterial("Stone", MakeShader("Plain")));
    MaterialPropertyBlock block;
    block.SetColor("_Color", Color(0.2f, 0.4f, 0.6f, 1));
    block.SetVector(SHCoefficientNames()[0], Vector4(9, 9, 9, 9));
    renderer->SetPropertyBlock(block);
    auto* data = renderer->gameObject()->AddComponent<SetSphericalHarmonicsData>();
    for (int ch = 0; ch < 3; ++ch) data->sphericalHarmonics(ch, 0) = 3.544908f * static_cast<float>(ch + 1);
    EXPECT_EQ(renderer->lightProbeUsage, LightProbeUsage::BlendProbes);
    Frame();
    EXPECT_EQ(renderer->lightProbeUsage, LightProbeUsage::CustomProvided);
    const MaterialPropertyBlock& after = renderer->propertyBlock();
    EXPECT_EQ(after.GetColor("_Color"), Color(0.2f, 0.4f, 0.6f, 1));
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(Shaded(after, ch, {0, 1, 0}), ch + 1, 1e-5f);
    // Nothing happens later: a change of the value is not applied.
    data->sphericalHarmonics(0, 0) = 0;
    Frame();
    EXPECT_NEAR(Shaded(renderer->propertyBlock(), 0, {0, 1, 0}), 1, 1e-5f);

    // Without a renderer the first frame fails, reported to the log.
    GameObject::Create("Empty")->AddComponent<SetSphericalHarmonicsData>();
    Frame();
    ASSERT_EQ(Messages(LogType::Exception).size(), 1u);
    EXPECT_NE(Messages(LogType::Exception)[0].find("needs a renderer"), std::string::npos);
}

}  // namespace
}  // namespace render::testing
