// GpuSkinning: the palette rows relative to the component's object, the 4800-byte buffer of 100 bones
// and its bindings, renderers inactive on the first frame, bones and bind poses of different lengths, a
// destroyed bone, and the fields as the scripts see them.
#include "render/systems/gpu_skinning.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "binding/engine_lua.h"
#include "binding/lua_state.h"
#include "binding/test/fake_reader.h"
#include "engine/component_types.h"
#include "engine/graphics/test/render_fixture.h"
#include "render/render_wrappers.h"

namespace render {
namespace {

using namespace engine;

// Builds skinned models and renderers and compares the palette as the device holds it. A palette
// entry is the bone's matrix in the model's space times its bind pose, so a bone that has not
// moved since binding gives identity rows. Tests therefore build a Model, move bones, run Frame()
// and check rows against kX, kY and kZ.
class Skinning : public rendertest::RenderTest {
  protected:
    // A skinned model: the component on "Model", n bones as children of it, each bind pose the
    // inverse of the bone's matrix in the model's space (so the palette starts as identities).
    GpuSkinning* Model(int bones, int poses, Vector3 at = {}) {
        GameObject* model = GameObject::Create("Model");
        model->transform()->SetPosition(at);
        auto* skin = model->AddComponent<GpuSkinning>();
        for (int i = 0; i < bones; ++i) {
            GameObject* bone = GameObject::Create("Bone" + std::to_string(i));
            bone->transform()->SetParent(model->transform(), false);
            // Bone i sits at height i, so the bind poses differ from each other and a bone paired
            // with the wrong pose would not give identity rows.
            bone->transform()->SetLocalPosition({0, static_cast<float>(i), 0});
            skin->bones.emplace_back(bone->transform());
        }
        // For bone 2 the matrix in the model's space moves by +2 in y and its inverse by -2, which
        // cancel. Poses beyond the last bone have nothing to invert and become identities.
        for (int i = 0; i < poses; ++i)
            skin->bindPoses.push_back(
                i < bones ? (model->transform()->worldToLocalMatrix() * skin->bones[i]->localToWorldMatrix())
                                .inverse()
                          : Matrix4x4::identity());
        return skin;
    }
    MeshRenderer* Renderer(const std::string& name, int materials) {
        MeshRenderer* r = GameObject::Create(name)->AddComponent<MeshRenderer>();
        std::vector<std::shared_ptr<Material>> shared;
        for (int i = 0; i < materials; ++i)
            shared.push_back(MakeMaterial(name + std::to_string(i), MakeShader("Skinned")));
        r->SetSharedMaterials(shared);
        return r;
    }
    // Row k of bone i as the device holds it.
    static Vector4 Row(const GpuSkinning& skin, int bone, int row) {
        const auto bytes = skin.bonePalette()->deviceBytes();
        float f[4];
        std::memcpy(f, bytes.data() + bone * 48 + row * 16, sizeof f);
        return {f[0], f[1], f[2], f[3]};
    }
    static void ExpectRows(const GpuSkinning& skin, int bone, Vector4 r0, Vector4 r1, Vector4 r2,
                           const char* what) {
        const Vector4 want[3] = {r0, r1, r2};
        for (int k = 0; k < 3; ++k) {
            const Vector4 got = Row(skin, bone, k);
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(got[c], want[k][c], 1e-5f) << what << ": bone " << bone << " row " << k;
        }
    }
    // The rows of an identity matrix. The fourth number of a row is the translation along that
    // row's axis.
    static constexpr Vector4 kX{1, 0, 0, 0}, kY{0, 1, 0, 0}, kZ{0, 0, 1, 0};
};

TEST_F(Skinning, RowsAreRelativeToTheComponentsObject) {
    GpuSkinning* skin = Model(2, 2, {5, 0, -3});
    // The model turns after the bind poses were taken. Its bones are children and turn with it, so
    // bone 0 must still come out as the identity.
    skin->transform()->SetRotation(Quaternion::Euler(0, 30, 0));
    // Bone 1's bind pose is the identity and its world matrix the object's: identity rows.
    skin->bones[1]->SetLocalPosition({0, 0, 0});
    skin->bindPoses[1] = Matrix4x4::identity();
    Frame();
    ASSERT_TRUE(skin->isInit());
    ExpectRows(*skin, 1, kX, kY, kZ, "bone at the object");
    ExpectRows(*skin, 0, kX, kY, kZ, "bone at its bind pose");
    // A bone moved by (1, 2, 3) in the object's space: the constant column.
    skin->bones[1]->SetLocalPosition({1, 2, 3});
    Frame();
    ExpectRows(*skin, 1, {1, 0, 0, 1}, {0, 1, 0, 2}, {0, 0, 1, 3}, "moved bone");
    // The object moving and turning with its bones changes nothing.
    skin->transform()->SetPosition({-40, 7, 9});
    skin->transform()->SetRotation(Quaternion::Euler(10, -70, 5));
    Frame();
    ExpectRows(*skin, 1, {1, 0, 0, 1}, {0, 1, 0, 2}, {0, 0, 1, 3}, "after moving the whole model");
    ExpectRows(*skin, 0, kX, kY, kZ, "after moving the whole model");
}

TEST_F(Skinning, AHundredBonesFillTheBufferAndEveryBoundMaterialSeesIt) {
    GpuSkinning* skin = Model(100, 100);
    MeshRenderer* body = Renderer("Body", 2);
    MeshRenderer* hidden = Renderer("Hidden", 1);
    hidden->gameObject()->SetActive(false);
    skin->meshRenderers = {body, hidden};
    // Kept from before the first frame, to show later that the binding went to the renderer's own
    // copy and not to the shared asset.
    const auto asset = body->sharedMaterials()[0];
    auto early = MakeMaterial("Early", MakeShader("Skinned"));
    // The call does nothing without a buffer and is not made up for later: this material is still
    // unbound after the frame.
    skin->InitMaterial(early);  // before the first frame: no buffer yet
    Frame();
    EXPECT_EQ(skin->bonesCount(), 100);
    // 100 bones × 48 bytes = 4800, and the count of 300 is in rows of 16 bytes, three for each
    // bone.
    EXPECT_EQ(skin->bonePalette()->sizeInBytes(), 4800);
    EXPECT_EQ(skin->bonePalette()->count(), 300);
    for (const auto& m : body->materials()) {
        const ConstantBufferBinding b = m->GetConstantBuffer("BonesCBuffer");
        EXPECT_EQ(b.buffer, skin->bonePalette()) << m->name();
        EXPECT_EQ(b.offset, 0);
        EXPECT_EQ(b.size, 4800);
    }
    EXPECT_NE(body->materials()[0], asset);
    EXPECT_FALSE(asset->GetConstantBuffer("BonesCBuffer").buffer) << "the asset stays unbound";
    EXPECT_FALSE(early->GetConstantBuffer("BonesCBuffer").buffer);
    EXPECT_FALSE(hidden->materials()[0]->GetConstantBuffer("BonesCBuffer").buffer)
        << "inactive on the first frame";
    // Renderers are bound once, on the first frame. One that becomes active later has to have its
    // materials passed to InitMaterial, as done below.
    hidden->gameObject()->SetActive(true);
    Frame();
    EXPECT_FALSE(hidden->materials()[0]->GetConstantBuffer("BonesCBuffer").buffer)
        << "only the first frame binds";
    skin->InitMaterial(hidden->materials()[0]);
    EXPECT_EQ(hidden->materials()[0]->GetConstantBuffer("BonesCBuffer").size, 4800);
    for (int i = 0; i < 100; i += 33) ExpectRows(*skin, i, kX, kY, kZ, "at the bind pose");
    const int uploads = skin->bonePalette()->uploads();
    Frame();
    // The upload happens even though no bone has moved since the last frame.
    EXPECT_EQ(skin->bonePalette()->uploads(), uploads + 1) << "one write per frame";
}

TEST_F(Skinning, BonesAndBindPosesOfDifferentLengthsUseTheShorterAndZeroTheRest) {
    struct Case {
        int bones, poses, used;
    };
    // The used count is the smallest of bones, poses and 100: 120 bones with 130 poses give 100,
    // and 4 bones without poses give 0.
    for (const Case c : {Case{3, 5, 3}, Case{5, 3, 3}, Case{120, 130, 100}, Case{4, 0, 0}}) {
        GpuSkinning* skin = Model(c.bones, c.poses);
        MeshRenderer* body = Renderer("Body", 1);
        skin->meshRenderers = {body};
        Frame();
        EXPECT_EQ(skin->bonesCount(), c.used) << c.bones << " bones, " << c.poses << " poses";
        const ConstantBufferBinding b = body->materials()[0]->GetConstantBuffer("BonesCBuffer");
        if (c.used == 0) {
            EXPECT_FALSE(b.buffer) << "a binding of no bytes is skipped";
        } else {
            // The binding covers the used bones only, for three of them 144 bytes, while the
            // buffer itself keeps room for 100.
            EXPECT_EQ(b.size, c.used * 48);
            ExpectRows(*skin, c.used - 1, kX, kY, kZ, "the last used bone");
        }
        // With all 100 in use there is no entry after the last one, and reading it would run past
        // the end of the buffer.
        if (c.used < 100) ExpectRows(*skin, c.used, {}, {}, {}, "past the used bones");
        ExpectRows(*skin, 99, c.used == 100 ? kX : Vector4{}, c.used == 100 ? kY : Vector4{},
                   c.used == 100 ? kZ : Vector4{}, "the last entry");
        // Each case removes its model and renderer and runs a frame, so the next case starts
        // without a second skinning component at work.
        engine::Destroy(skin->gameObject());
        engine::Destroy(body->gameObject());
        Frame();
    }
}

TEST_F(Skinning, ADestroyedBoneKeepsItsEntryAndDestroyingTheComponentReleasesTheBuffer) {
    GpuSkinning* skin = Model(2, 2);
    Frame();
    skin->bones[0]->SetLocalPosition({4, 0, 0});
    Frame();
    ExpectRows(*skin, 0, {1, 0, 0, 4}, kY, kZ, "moved");
    // The list still has two elements, but the transform behind the first is gone. Its entry must
    // keep the last rows written, x = 4, and must not shift or stop bone 1.
    engine::Destroy(skin->bones[0]->gameObject());
    skin->bones[1]->SetLocalPosition({0, 9, 0});  // bone 1 stood at y = 1 when bound
    Frame();
    Frame();
    ExpectRows(*skin, 0, {1, 0, 0, 4}, kY, kZ, "kept after its transform went");
    ExpectRows(*skin, 1, kX, {0, 1, 0, 8}, kZ, "the others still move");
    // Taken while the component still exists, since skin may not be used once it has been
    // destroyed.
    auto buffer = skin->bonePalette();
    engine::Destroy(skin);
    Frame();
    EXPECT_TRUE(buffer->released());
}

TEST_F(Skinning, ThreadedPaletteOfAHundredBonesFollowsEachBone) {
    GpuSkinning* skin = Model(100, 100);
    Frame();
    // Each bone keeps its bind height i and moves by i along x, so bone 37 must show 37 in the
    // first row and 0 in the others. Different values for each bone reveal entries that were
    // skipped, swapped or written twice.
    for (int i = 0; i < 100; ++i)
        skin->bones[i]->SetLocalPosition({static_cast<float>(i), static_cast<float>(i), 0});
    Frame();
    for (int i = 0; i < 100; ++i)
        ExpectRows(*skin, i, {1, 0, 0, static_cast<float>(i)}, kY, kZ, "moved along x");
}

TEST_F(Skinning, ScriptsSetTheBonesBindPosesAndRenderers) {
    ComponentTypes::Register<GpuSkinning>("GpuSkinning");
    binding::testing::FakeReader reader;
    binding::LuaState s;
    binding::RegisterEngineWrappers(s.L());
    RegisterRenderWrappers(s.L());
    // Both renderers exist before the script runs because it finds them by name. Only "Body" goes
    // into meshRenderers; "Extra" is bound by hand later.
    MeshRenderer* body = Renderer("Body", 1);
    MeshRenderer* extra = Renderer("Extra", 1);
    // The refused matrix at the end must leave the earlier bindPoses in place: the checks after
    // the frame still expect one used bone.
    s.DoString(R"lua(
        assert(GpuSkinning.MAX_BONE_COUNT == 100)
        local model = GameObject.New("Model")
        skin = model:AddComponent("GpuSkinning")
        local bone = GameObject.New("Bone")
        bone.transform.position = Vector3.New(0, 2, 0)
        skin.bones = {bone.transform}
        local id = {m00 = 1, m01 = 0, m02 = 0, m03 = 0, m10 = 0, m11 = 1, m12 = 0, m13 = 0,
                    m20 = 0, m21 = 0, m22 = 1, m23 = 0, m30 = 0, m31 = 0, m32 = 0, m33 = 1}
        skin.bindPoses = {id}
        skin.meshRenderers = {GameObject.Find("Body"):GetComponent("MeshRenderer")}
        assert(#skin.bones == 1 and skin.bones[1] == bone.transform)
        assert(#skin.bindPoses == 1 and skin.bindPoses[1].m11 == 1 and skin.bindPoses[1].m13 == 0)
        assert(skin.meshRenderers[1] == GameObject.Find("Body"):GetComponent("MeshRenderer"))
        assert(not pcall(function() skin.bindPoses = {{m00 = 1}} end), "a matrix needs its sixteen fields")
    )lua",
               "t");
    Frame();
    // The buffer exists since the frame above, so the script's InitMaterial call binds at once.
    s.DoString(R"lua(
        local extra = GameObject.Find("Extra"):GetComponent("MeshRenderer")
        skin:InitMaterial(extra.material)
        assert(extra.materials[1] == extra.material or extra.materials[1].name == extra.material.name)
    )lua",
               "t");
    auto* skin = body->gameObject() ? GameObject::Find("Model")->GetComponent<GpuSkinning>() : nullptr;
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->bonesCount(), 1);
    // The model stands at the origin and the bind pose is the identity, so the bone's world height
    // of 2 appears unchanged in the second row.
    ExpectRows(*skin, 0, kX, {0, 1, 0, 2}, kZ, "bone at y = 2");
    EXPECT_EQ(body->materials()[0]->GetConstantBuffer("BonesCBuffer").size, 48);
    EXPECT_EQ(extra->materials()[0]->GetConstantBuffer("BonesCBuffer").size, 48);
}

}  // namespace
}  // namespace render
