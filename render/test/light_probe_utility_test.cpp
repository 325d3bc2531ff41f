// Hand-set probe lighting: the component gives the shader coefficients of its value to its renderer's
// block on its first frame, keeping the block's other values.
#include "render/light_probe_utility.h"

#include <gtest/gtest.h>

#include "engine/graphics/test/render_fixture.h"
#include "engine/testing/shaded_sh.h"
#include "render/set_spherical_harmonics_data.h"

namespace render::testing {
namespace {

using namespace engine;
using engine::testing::ShadedSH;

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
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(ShadedSH(after, ch, {0, 1, 0}), ch + 1, 1e-5f);
    // Nothing happens later: a change of the value is not applied.
    data->sphericalHarmonics(0, 0) = 0;
    Frame();
    EXPECT_NEAR(ShadedSH(renderer->propertyBlock(), 0, {0, 1, 0}), 1, 1e-5f);

    // Without a renderer the first frame fails, reported to the log.
    GameObject::Create("Empty")->AddComponent<SetSphericalHarmonicsData>();
    Frame();
    ASSERT_EQ(Messages(LogType::Exception).size(), 1u);
    EXPECT_NE(Messages(LogType::Exception)[0].find("needs a renderer"), std::string::npos);
}

}  // namespace
}  // namespace render::testing
