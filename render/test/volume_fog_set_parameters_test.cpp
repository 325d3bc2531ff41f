// The fog bounds: every frame, the box of the object's world position and local scale goes to the
// shared fog material.
#include "render/volume_fog_set_parameters.h"

#include <gtest/gtest.h>

#include "engine/graphics/test/render_fixture.h"

namespace render::testing {
namespace {

using namespace engine;

class VolumeFogTest : public rendertest::RenderTest {};

// The world pose goes through the parent's matrix, so compare within a rounding.
::testing::AssertionResult Near(Vector4 actual, Vector4 expected) {
    if ((actual - expected).magnitude() < 1e-5f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ", " << actual.w << ") is not ("
           << expected.x << ", " << expected.y << ", " << expected.z << ", " << expected.w << ")";
}

TEST_F(VolumeFogTest, TheBoxOfPositionAndLocalScaleReachesTheSharedMaterialEveryFrame) {
    auto fog = MakeMaterial("Fog", MakeShader("Vandrel/Fog"));
    MeshRenderer* renderer = MakeRenderer("Fog volume", {10, 0, 5}, fog);
    MeshRenderer* other = MakeRenderer("Other volume", {0, 0, 0}, fog);
    renderer->transform()->SetLocalScale({4, 2, 6});
    // The rotation is ignored.
    renderer->transform()->SetRotation(Quaternion::Euler(0, 45, 30));
    renderer->gameObject()->AddComponent<VolumeFogSetParameters>();
    Frame();
    EXPECT_EQ(fog->GetVector("_boundsMin"), Vector4(8, -1, 2, 0));
    EXPECT_EQ(fog->GetVector("_boundsMax"), Vector4(12, 1, 8, 0));
    EXPECT_EQ(other->sharedMaterial()->GetVector("_boundsMin"), Vector4(8, -1, 2, 0)) << "the asset itself";

    // Under a scaled parent: the world position, but the scale relative to the parent.
    GameObject* parent = GameObject::Create("Weather");
    parent->transform()->SetLocalScale({3, 3, 3});
    parent->transform()->SetPosition({0, 10, 0});
    renderer->transform()->SetParent(parent->transform(), false);
    renderer->transform()->SetLocalPosition({0, 0, 0});
    Frame();
    EXPECT_TRUE(Near(fog->GetVector("_boundsMin"), Vector4(-2, 9, -3, 0)));
    EXPECT_TRUE(Near(fog->GetVector("_boundsMax"), Vector4(2, 11, 3, 0)));
    // Written again each frame, moved or not.
    fog->SetVector("_boundsMin", Vector4(0, 0, 0, 0));
    Frame();
    EXPECT_TRUE(Near(fog->GetVector("_boundsMin"), Vector4(-2, 9, -3, 0)));
}

TEST_F(VolumeFogTest, WithoutAMaterialTheFirstFrameReportsItOnceAndNothingIsWritten) {
    GameObject::Create("Bare")->AddComponent<VolumeFogSetParameters>();
    Frame();
    Frame();
    ASSERT_EQ(Messages(LogType::Exception).size(), 1u);
    EXPECT_NE(Messages(LogType::Exception)[0].find("mesh renderer with a material"), std::string::npos);
}

}  // namespace
}  // namespace render::testing
