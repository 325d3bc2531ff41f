// The buff-effect fade: the renderers of the effect recorded on the first frame with their start alpha,
// each change of opacity applied to their own material (or their trails'), nothing written while it
// stays, and the renderers it cannot fade named in the log.
#include "render/check_buff_effect_transparency_change.h"

#include <gtest/gtest.h>

#include "engine/graphics/particle_system.h"
#include "engine/graphics/test/render_fixture.h"

namespace render::testing {
namespace {

using namespace engine;

// Builds a small effect tree under root and a fader pointing at it. Renderers meant to fade must
// be added before the first Frame, since that frame fixes the list and the start alphas.
class BuffFadeTest : public rendertest::RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        // The shaders are made from a name alone, and that name decides whether the fade accepts a
        // material: the first two are accepted, the third is refused.
        alphaBlended = MakeShader("Legacy Shaders/Particles/Alpha Blended");
        additive = MakeShader("VQ5/Legacy Shaders/Particles/Additive");
        unsupported = MakeShader("Particles/Standard Unlit");
        root = GameObject::Create("Buff");
    }
    std::shared_ptr<Material> Tinted(std::shared_ptr<Shader> shader, float alpha, const char* name = "Tint") {
        auto m = MakeMaterial(name, std::move(shader));
        // Three different colour channels, so a fade that touched or mixed them would show.
        m->SetColor("_TintColor", Color(0.25f, 0.5f, 0.75f, alpha));
        return m;
    }
    // Without a parent the object goes directly under root; with a null material the renderer is
    // left without one.
    template <class R = MeshRenderer>
    R* Child(const std::string& name, std::shared_ptr<Material> material, GameObject* parent = nullptr) {
        GameObject* object = GameObject::Create(name);
        object->transform()->SetParent((parent ? parent : root)->transform());
        R* renderer = object->AddComponent<R>();
        if (material) renderer->SetSharedMaterial(std::move(material));
        return renderer;
    }
    CheckBuffEffectTransparencyChange* Fade(GameObject* effect) {
        // The fader sits on an object of its own outside the effect, which it reaches only through
        // the effect field.
        auto* fade = GameObject::Create("Fader")->AddComponent<CheckBuffEffectTransparencyChange>();
        fade->effect = effect;
        return fade;
    }
    // Reads the renderer's own material, not the shared asset it was given, so the renderer must
    // have one.
    static float Alpha(MeshRenderer* r) { return r->material()->GetColor("_TintColor").a; }

    std::shared_ptr<Shader> alphaBlended, additive, unsupported;
    GameObject* root = nullptr;
};

TEST_F(BuffFadeTest, OpacityScalesTheStartAlphaOfEachRenderersOwnMaterial) {
    auto shared = Tinted(alphaBlended, 0.8f);
    MeshRenderer* a = Child("Glow", shared);
    // Placed below the first renderer, so the search has to go deeper than root's direct children.
    MeshRenderer* b = Child("Sparks", Tinted(additive, 0.5f), a->gameObject());
    auto* fade = Fade(root);
    // Records the start alphas, 0.8 and 0.5, before the opacity changes.
    Frame();
    struct Step {
        float opacity, glow, sparks;
    };
    // Expected alphas are start alpha times opacity, for example 0.8 * 0.5 = 0.4. The step after
    // zero matters most: 0.25 must give 0.2, while scaling the current alpha instead of the
    // recorded one would stay at 0 for good.
    const Step steps[] = {{0.5f, 0.4f, 0.25f}, {1, 0.8f, 0.5f}, {0, 0, 0}, {0.25f, 0.2f, 0.125f}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.opacity);
        fade->opacity = s.opacity;
        Frame();
        EXPECT_FLOAT_EQ(Alpha(a), s.glow);
        EXPECT_FLOAT_EQ(Alpha(b), s.sparks);
        const Color c = a->material()->GetColor("_TintColor");
        EXPECT_EQ(Color(c.r, c.g, c.b, 1), Color(0.25f, 0.5f, 0.75f, 1)) << "colour kept";
    }
    EXPECT_FLOAT_EQ(shared->GetColor("_TintColor").a, 0.8f) << "the shared asset is not faded";
}

TEST_F(BuffFadeTest, NothingIsWrittenWhileOpacityStays) {
    MeshRenderer* a = Child("Glow", Tinted(alphaBlended, 0.8f));
    auto* fade = Fade(root);
    Frame();
    // Taken after the first frame, so that whatever recording does to the material is already in
    // it.
    const auto before = a->material()->properties().Snapshot();
    Frame();
    fade->opacity = 1;  // the same value
    Frame();
    EXPECT_EQ(a->material()->properties().Snapshot(), before) << "no write";
    // The counterpart: a real change must alter the snapshot, or the equality above would prove
    // nothing.
    fade->opacity = 0.9f;
    Frame();
    EXPECT_NE(a->material()->properties().Snapshot(), before);
}

TEST_F(BuffFadeTest, RenderersItCannotFadeAreNamedByTheirPathOnceAndLeftAlone) {
    // Has no renderer itself; it makes the logged path three names long.
    GameObject* arm = GameObject::Create("Arm");
    arm->transform()->SetParent(root->transform());
    MeshRenderer* odd = Child("Smoke", Tinted(unsupported, 0.6f), arm);
    MeshRenderer* bare = Child("Empty", nullptr, arm);
    auto* trails = Child<ParticleSystemRenderer>("Trail", Tinted(alphaBlended, 0.7f));
    trails->gameObject()->AddComponent<ParticleSystem>()->trails.enabled = true;
    // The main material could be faded, but with trails on the trail material is the one written
    // to, so its shader decides and the renderer is refused.
    trails->SetTrailMaterial(Tinted(unsupported, 0.3f, "Streak"));
    auto* fade = Fade(root);
    Frame();
    const auto lines = Messages(LogType::Log);
    // ASSERT, because the three lines are indexed below. They come in the order the renderers were
    // added.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("Buff/Arm/Smoke"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("Particles/Standard Unlit"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("Buff/Arm/Empty"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("Buff/Trail"), std::string::npos) << lines[2];
    // Two changes of opacity, to show that refused renderers are neither logged again nor written
    // to.
    for (float opacity : {0.5f, 0.1f}) {
        fade->opacity = opacity;
        Frame();
    }
    EXPECT_EQ(Messages(LogType::Log).size(), 3u) << "logged on the first frame only";
    EXPECT_TRUE(Messages(LogType::Exception).empty());
    EXPECT_FLOAT_EQ(Alpha(odd), 0.6f);
    EXPECT_FLOAT_EQ(trails->trailMaterial()->GetColor("_TintColor").a, 0.3f);
    EXPECT_FALSE(bare->material());
}

TEST_F(BuffFadeTest, WithTrailsTheStartAlphaComesFromTheMainMaterialAndTheFadeGoesToTheTrails) {
    auto* sparks = Child<ParticleSystemRenderer>("Sparks", Tinted(alphaBlended, 0.8f));
    sparks->gameObject()->AddComponent<ParticleSystem>()->trails.enabled = true;
    auto trail = Tinted(additive, 0.2f, "Trail");
    sparks->SetTrailMaterial(trail);
    // Trails off: its own material is faded.
    auto* plain = Child<ParticleSystemRenderer>("Dust", Tinted(alphaBlended, 0.6f));
    // Trails are left at their default, off, so the trail material set next must play no part.
    plain->gameObject()->AddComponent<ParticleSystem>();
    plain->SetTrailMaterial(Tinted(additive, 0.9f, "Unused trail"));
    auto* fade = Fade(root);
    Frame();
    fade->opacity = 0.5f;
    Frame();
    // 0.8 from the main material times 0.5; starting from the trail's own 0.2 would give 0.1. The
    // value is read through the pointer given to SetTrailMaterial, so the fade writes to that
    // material itself and not to a copy.
    EXPECT_FLOAT_EQ(trail->GetColor("_TintColor").a, 0.4f);
    EXPECT_FLOAT_EQ(Alpha(sparks), 0.8f) << "the main material is not faded";
    EXPECT_FLOAT_EQ(Alpha(plain), 0.3f);
    EXPECT_FLOAT_EQ(plain->trailMaterial()->GetColor("_TintColor").a, 0.9f);
}

TEST_F(BuffFadeTest, InactiveObjectsLaterRenderersAndAMissingEffectAreLeftOut) {
    MeshRenderer* hidden = Child("Hidden", Tinted(alphaBlended, 0.8f));
    // Active itself but under an inactive parent, which must be enough to leave it out.
    MeshRenderer* below = Child("Below hidden", Tinted(alphaBlended, 0.8f), hidden->gameObject());
    hidden->gameObject()->SetActive(false);
    MeshRenderer* shown = Child("Shown", Tinted(alphaBlended, 0.8f));
    auto* fade = Fade(root);
    // A fader without an effect has to run through its frames without logging or failing.
    auto* idle = Fade(nullptr);
    Frame();
    // Added after the first frame, when the list is already fixed, so it keeps its 0.8 while Shown
    // drops to 0.4.
    MeshRenderer* late = Child("Late", Tinted(alphaBlended, 0.8f));
    fade->opacity = idle->opacity = 0.5f;
    Frame();
    EXPECT_FLOAT_EQ(Alpha(shown), 0.4f);
    for (MeshRenderer* r : {hidden, below, late}) EXPECT_FLOAT_EQ(Alpha(r), 0.8f) << r->gameObject()->name();
    EXPECT_TRUE(logs.empty());
}

}  // namespace
}  // namespace render::testing
