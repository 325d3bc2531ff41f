// The blur features as scripts see them: the class-wide bokeh values, the Kawase set of blur names and
// its operations, the settings of a feature a script made, a script's feature enqueued through the
// pipeline's handles, and the refusal of nil for the set and the handles.
#include "render/features/features_lua.h"

#include <gtest/gtest.h>

#include "binding/engine_lua.h"
#include "binding/lua_error.h"
#include "binding/lua_state.h"
#include "render/features/bokeh_blur.h"
#include "render/features/kawase_blur.h"
#include "render/features/test/feature_fixture.h"

namespace render::testing {
namespace {

// The Kawase set and the bokeh values are class-wide, so teardown puts them back to what the tests
// expect at the start: an empty set, radius 1, 32 iterations and downscaling 2. The set is also
// renewed in setup, before a script can see it.
class FeaturesLuaTest : public FeatureTest {
  protected:
    void SetUp() override {
        FeatureTest::SetUp();
        KawaseBlur::SetEnabled(std::make_shared<StringSet>());
        binding::RegisterMeshRendererWrappers(lua.L());
        binding::RegisterRenderPipelineWrappers(lua.L());
        RegisterFeatureWrappers(lua.L());
    }
    void TearDown() override {
        KawaseBlur::SetEnabled(std::make_shared<StringSet>());
        BokehBlur::BlurRadius = 1;
        BokehBlur::Iteration = 32;
        BokehBlur::RTDownScaling = 2;
        FeatureTest::TearDown();
    }
    void Run(const char* chunk) { lua.DoString(chunk, "test"); }
    // A member, so it is destroyed after TearDown has run; objects that scripts still hold outlive
    // the base fixture's teardown.
    binding::LuaState lua;
};

TEST_F(FeaturesLuaTest, ScriptsTuneTheBokehValuesThatTheNextCreateOverwrites) {
    Run(R"(
        assert(BokehBlur.Iteration == 32 and BokehBlur.RTDownScaling == 2 and BokehBlur.BlurRadius == 1)
        BokehBlur.Iteration = 12
        BokehBlur.BlurRadius = 2.5
        BokehBlur.RTDownScaling = 4
    )");
    EXPECT_EQ(BokehBlur::Iteration, 12);
    EXPECT_EQ(BokehBlur::BlurRadius, 2.5f);
    EXPECT_EQ(BokehBlur::RTDownScaling, 4.0f);
    // Create copies the feature's own settings over the class-wide values. The radius set to 2.5
    // above falls back to 1, because these settings still have their default for it.
    Run(R"(
        local b = BokehBlur.New()
        local s = b.settings
        s.Iteration = 7
        s.RTDownScaling = 3
        assert(s.renderPassEvent == 300)
        s.renderPassEvent = 500
        b:Create()
        assert(BokehBlur.Iteration == 7 and BokehBlur.RTDownScaling == 3 and BokehBlur.BlurRadius == 1)
        assert(b.Iteration == 7, "read through an instance too")
    )");
    EXPECT_THROW(Run("BokehBlur.Iteration = 'many'"), binding::LuaError);
    // Left without local, so that the feature can be fetched from C++ below.
    Run("made = BokehBlur.New(); made.settings.renderPassEvent = 250; made:Create()");
    auto made = lua.GetGlobal<std::shared_ptr<BokehBlur>>("made");
    // Checks both that the global has the right type and that the pointer inside is not null.
    ASSERT_TRUE(made && *made);
    EXPECT_EQ((*made)->pass()->renderPassEvent, RenderPassEvent::BeforeRenderingOpaques);
}

TEST_F(FeaturesLuaTest, ScriptsChangeTheKawaseNamesThroughTheSetsOwnOperations) {
    // Add and Remove report whether the set changed, so repeating either gives false. The empty
    // string is a name like others, and names differ by case.
    Run(R"(
        local set = KawaseBlur.Enabled
        assert(set.Count == 0 and not set:Contains(""))
        assert(set:Add("menu") and not set:Add("menu"))
        assert(set:Add(""))
        assert(set:Contains("menu") and not set:Contains("Menu"))
        assert(set.Count == 2)
    )");
    EXPECT_TRUE(KawaseBlur::Enabled().Contains("menu"));
    EXPECT_TRUE(KawaseBlur::Enabled().Contains(""));
    // Assigning a set replaces the whole of it: the empty name added before is gone afterwards,
    // and battle is the single entry.
    Run(R"(
        assert(KawaseBlur.Enabled:Remove("menu") and not KawaseBlur.Enabled:Remove("menu"))
        local other = StringSet.New()
        other:Add("battle")
        KawaseBlur.Enabled = other
        assert(KawaseBlur.Enabled:Contains("battle") and KawaseBlur.Enabled.Count == 1)
        local k = KawaseBlur.New()
        k.settings.blurName = "battle"
        k.settings.blurPasses = 3
        assert(k.settings.targetName == "_blurTexture" and k.settings.copyToFramebuffer == false)
        assert(k.settings.renderPassEvent == 500)
        k:Create()
    )");
    EXPECT_TRUE(KawaseBlur::Enabled().Contains("battle"));
    EXPECT_FALSE(KawaseBlur::Enabled().Contains(""));
    // The set is never none.
    EXPECT_THROW(Run("KawaseBlur.Enabled = nil"), binding::LuaError);
    // A refused assignment leaves the set that was there in place.
    EXPECT_TRUE(KawaseBlur::Enabled().Contains("battle"));
    EXPECT_THROW(Run("KawaseBlur.Enabled = 'battle'"), binding::LuaError);
}

TEST_F(FeaturesLuaTest, ScriptsHandTheBlursTheirMaterial) {
    auto material = std::make_shared<Material>(Shader::Create("Blur", {ShaderPass{}}), "BlurMaterial");
    lua.SetGlobal("blurMat", material);
    Run(R"(
        bokeh = BokehBlur.New()
        assert(bokeh.settings.blurMaterial == nil)
        bokeh.settings.blurMaterial = blurMat
        assert(bokeh.settings.blurMaterial.name == "BlurMaterial")
        kawase = KawaseBlur.New()
        kawase.settings.blurMaterial = blurMat
        kawase.settings.blurMaterial = nil
    )");
    // Compares pointers, so the material has to come back from the script as the same object and
    // not as a copy.
    EXPECT_EQ(lua.GetGlobal<std::shared_ptr<BokehBlur>>("bokeh").value()->settings.blurMaterial, material);
    // Unlike the set of names, a material may be nil, which clears it.
    EXPECT_EQ(lua.GetGlobal<std::shared_ptr<KawaseBlur>>("kawase").value()->settings.blurMaterial, nullptr);
}

TEST_F(FeaturesLuaTest, ABlurAScriptMadeAndEnqueuedRunsOnceInTheNextCameraFrame) {
    MakeCamera("Main Camera");
    lua.SetGlobal("blurMat",
                  std::make_shared<Material>(Shader::Create("Blur", {ShaderPass{}}), "BlurMaterial"));
    // Both features are locals of this chunk, so nothing in the script refers to them once it
    // ends. The blur name is added to the enabled set before the passes are enqueued.
    Run(R"(
        local k = KawaseBlur.New()
        k.settings.blurMaterial = blurMat
        k.settings.blurName = "ui"
        k:Create()
        KawaseBlur.Enabled:Add("ui")
        local b = BokehBlur.New()
        b.settings.blurMaterial = blurMat
        b:Create()
        k:AddRenderPasses(RenderPipeline.renderer, RenderPipeline.renderingData)
        b:AddRenderPasses(RenderPipeline.renderer, RenderPipeline.renderingData)
    )");
    // The script keeps neither feature: the renderer holds the passes until they have run.
    Run("collectgarbage('collect')");
    Frame();
    EXPECT_TRUE(RenderPipeline::lastFrame().issues.empty());
    EXPECT_TRUE(Messages(LogType::Error).empty());
    EXPECT_EQ(Of<record::Blit>(PassRecords("KawaseBlur")).size(), 2u);
    EXPECT_EQ(Of<record::Blit>(PassRecords("BokehBlur")).size(), 2u);
    // Nothing was enqueued again, so this frame has to go without either blur.
    Frame();
    EXPECT_TRUE(PassRecords("KawaseBlur").empty()) << "enqueued once, run once";
    EXPECT_TRUE(PassRecords("BokehBlur").empty());
}

TEST_F(FeaturesLuaTest, AddRenderPassesRefusesMissingHandlesAFeatureNotCreatedAndAReplacedRenderer) {
    // Globals, so the later chunks can use the handles, including after the renderer behind one of
    // them has been replaced.
    Run(R"(
        made = KawaseBlur.New()
        made:Create()
        renderer = RenderPipeline.renderer
        data = RenderPipeline.renderingData
    )");
    // The first three fail on their handles, as made was created: nil for either one, and the two
    // swapped. The fourth passes nil as the feature itself. The last two have good handles but a
    // feature on which Create was not called.
    const char* refused[] = {
        "made:AddRenderPasses(nil, data)",
        "made:AddRenderPasses(renderer, nil)",
        "made:AddRenderPasses(data, renderer)",
        "KawaseBlur.AddRenderPasses(nil, renderer, data)",
        "KawaseBlur.New():AddRenderPasses(renderer, data)",
        "BokehBlur.New():AddRenderPasses(renderer, data)",
    };
    for (const char* chunk : refused) EXPECT_THROW(Run(chunk), binding::LuaError) << chunk;
    // Installs a new renderer, so the one saved in the script is out of date.
    UseFeatures({});
    EXPECT_THROW(Run("made:AddRenderPasses(renderer, data)"), binding::LuaError)
        << "the old renderer is gone";
    // The same feature and the old rendering data are accepted with the current renderer, which
    // pins the refusal above on the renderer alone.
    Run("made:AddRenderPasses(RenderPipeline.renderer, data)");
}

}  // namespace
}  // namespace render::testing
