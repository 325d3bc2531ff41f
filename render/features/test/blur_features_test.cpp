// The blur features in the pipeline: the Kawase chain's blits, offsets and targets, the id exchange and
// the clean-up; the bokeh buffer and its shader values; the class-wide switches; and what happens with
// settings a feature cannot work with.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "render/features/bokeh_blur.h"
#include "render/features/kawase_blur.h"
#include "render/features/kawase_blur_with_mask.h"
#include "render/features/test/feature_fixture.h"

namespace render::testing {
namespace {

// Runs blur features through whole frames and compares the commands recorded with tables worked
// out by hand. A test hands feature entries to UseFeatures, sets the class-wide switches, calls
// Frame and reads the records back through helpers such as PassRecords and Of. The Kawase name
// set, the mask switch and the bokeh values are static and outlive a feature: the fixture resets
// the first two around each test, while creating a BokehBlur overwrites the third.
class BlurTest : public FeatureTest {
  protected:
    // The fresh name set is empty, so no KawaseBlur runs until a test adds its name, whereas the
    // mask variant starts switched on.
    void SetUp() override {
        FeatureTest::SetUp();
        material = MakeMaterial("Blur", MakeShader("Vandrel/Blur"));
        KawaseBlur::SetEnabled(std::make_shared<StringSet>());
        KawaseBlurWithMask::Enabled = true;
        MakeCamera("Main Camera");
    }
    // A test may have put a set of its own in place, so the set is replaced here and not just
    // cleared.
    void TearDown() override {
        KawaseBlur::SetEnabled(std::make_shared<StringSet>());
        KawaseBlurWithMask::Enabled = true;
        FeatureTest::TearDown();
    }
    RendererFeatureData Blur(const char* type, nlohmann::json settings = nlohmann::json::object()) {
        return Entry(type, std::move(settings), {{"blurMaterial", material}});
    }

  public:
    // What a blit read and wrote, by target name ("camera" for the camera's own), and its "_offset".
    struct Step {
        std::string source, dest;
        float offset;
        // Offsets are compared exactly, which works because the expected ones, 0.5 to 4.5 in whole
        // steps, are exact as binary floats.
        bool operator==(const Step&) const = default;
    };

  protected:
    static std::string Name(const TargetRef& t) {
        return t.kind == TargetRef::Kind::Temporary ? t.name : "camera";
    }
    static std::vector<Step> Steps(const std::vector<Record>& records) {
        std::vector<Step> out;
        for (const auto* b : Of<record::Blit>(records)) {
            // Stays -1 when the blit carries no "_offset". No expected step has a negative offset,
            // so a missing value fails the comparison.
            float offset = -1;
            for (const auto& [id, value] : *b->globals)
                if (id == PropertyToID("_offset")) offset = std::get<float>(value);
            out.push_back({Name(b->source), Name(b->dest), offset});
        }
        return out;
    }
    std::shared_ptr<Material> material;
};

std::ostream& operator<<(std::ostream& o, const BlurTest::Step& s) {
    return o << s.source << "->" << s.dest << "@" << s.offset;
}

// A chain is a first blit at 1.5, then passes - 2 middle blits at i + 0.5 counted from i = 1, then
// a last one at passes - 0.5. One pass still takes two blits, since the first only fills
// tmpBlurRT1.
TEST_F(BlurTest, TheKawaseChainForOneToFivePasses) {
    const std::string S = "camera", A = "tmpBlurRT1", B = "tmpBlurRT2";
    struct Case {
        int passes;
        bool copy;
        std::vector<Step> steps;
        std::string published;  // the target "_blurTexture" names, when not copied back
    };
    // Four passes without the copy go from the camera to A at 1.5, to B at 1.5, back to A at 2.5
    // and to B at 3.5, so B is published. Each middle blit swaps the roles of A and B, which is
    // why the published target alternates from two passes on.
    const Case cases[] = {
        {1, false, {{S, A, 1.5f}, {A, B, 0.5f}}, B},
        {1, true, {{S, A, 1.5f}, {A, S, 0.5f}}, ""},
        {2, false, {{S, A, 1.5f}, {A, B, 1.5f}}, B},
        {2, true, {{S, A, 1.5f}, {A, S, 1.5f}}, ""},
        {3, false, {{S, A, 1.5f}, {A, B, 1.5f}, {B, A, 2.5f}}, A},
        {3, true, {{S, A, 1.5f}, {A, B, 1.5f}, {B, S, 2.5f}}, ""},
        {4, false, {{S, A, 1.5f}, {A, B, 1.5f}, {B, A, 2.5f}, {A, B, 3.5f}}, B},
        {4, true, {{S, A, 1.5f}, {A, B, 1.5f}, {B, A, 2.5f}, {A, S, 3.5f}}, ""},
        {5, false, {{S, A, 1.5f}, {A, B, 1.5f}, {B, A, 2.5f}, {A, B, 3.5f}, {B, A, 4.5f}}, A},
        {5, true, {{S, A, 1.5f}, {A, B, 1.5f}, {B, A, 2.5f}, {A, B, 3.5f}, {B, S, 4.5f}}, ""},
    };
    KawaseBlur::Enabled().Add("menu");
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.passes << " passes, copy " << c.copy);
        UseFeatures({Blur("KawaseBlur",
                          {{"blurPasses", c.passes}, {"copyToFramebuffer", c.copy}, {"blurName", "menu"}})});
        // Two frames: the exchange of the ids lasts only until the next Configure.
        for (int frame = 0; frame < 2; ++frame) {
            Frame();
            // issues[0] in the message is evaluated only when the assertion fails, that is, when
            // there is an issue to index.
            ASSERT_TRUE(RenderPipeline::lastFrame().issues.empty())
                << RenderPipeline::lastFrame().issues[0].Message();
            const auto records = PassRecords("KawaseBlur");
            ASSERT_FALSE(records.empty());
            EXPECT_EQ(std::get<record::BeginPass>(records[0]).event, 500);
            EXPECT_EQ(Steps(records), c.steps);
            for (const auto* b : Of<record::Blit>(records)) EXPECT_EQ(b->material, material);
            const auto* published = Global(records, "_blurTexture");
            if (c.published.empty()) {
                EXPECT_FALSE(published);
            } else {
                ASSERT_TRUE(published);
                EXPECT_EQ(std::get<RenderTargetIdentifier>(*published).nameId, PropertyToID(c.published));
            }
            // Both released after the frame, whichever way round the ids stand.
            const auto releases = Of<record::ReleaseTarget>(records);
            // The count must hold before the indexing below. With exactly two releases, equality
            // of the sets also rules out one target released twice.
            ASSERT_EQ(releases.size(), 2u);
            std::set<std::string> released{releases[0]->target.name, releases[1]->target.name};
            EXPECT_EQ(released, (std::set<std::string>{A, B}));
        }
        auto* pass = FeatureAt<KawaseBlur>(0)->pass();
        // Each middle blit exchanges the two ids, and they stay so after the frame. Three passes
        // make one exchange and leave tmpId1 on tmpBlurRT2; four make two and bring it back. One
        // pass would give -1, hence the floor of 0.
        const int exchanges = std::max(0, c.passes - 2);
        EXPECT_EQ(pass->tmpId1, PropertyToID(exchanges % 2 ? B : A));
    }
}

// Sizes are integer quotients: 1001 / 2 and 601 / 2 give 500 and 300. A pass count of 0 or -2
// counts as 1, so those cases still expect two blits.
TEST_F(BlurTest, KawaseTargetsAreTheCameraSizeDividedWholeAndAtLeastOnePixel) {
    struct Case {
        int width, height, downsample, passes;
        int expectedWidth, expectedHeight, blits;
    };
    const Case cases[] = {
        {1001, 601, 2, 1, 500, 300, 2},
        {1280, 720, 1, 1, 1280, 720, 2},
        // Below 1 counts as 1.
        {640, 360, 0, 0, 640, 360, 2},
        {640, 360, -3, -2, 640, 360, 2},
        // A factor beyond the camera's size still leaves one pixel.
        {640, 360, 1000, 1, 1, 1, 2},
    };
    KawaseBlur::Enabled().Add("b");
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " / " << c.downsample);
        Screen::SetResolution(c.width, c.height);
        UseFeatures({Blur("KawaseBlur",
                          {{"downsample", c.downsample}, {"blurPasses", c.passes}, {"blurName", "b"}})});
        Frame();
        const auto records = PassRecords("KawaseBlur");
        const auto claims = Of<record::ClaimTarget>(records);
        ASSERT_EQ(claims.size(), 2u);
        // The chain reads and writes the two targets in turn, so both must agree in size and
        // format. Zero depth bits means no depth buffer.
        for (const auto* claim : claims) {
            EXPECT_EQ(claim->target.width, c.expectedWidth);
            EXPECT_EQ(claim->target.height, c.expectedHeight);
            EXPECT_EQ(claim->target.depthBits, 0);
            EXPECT_EQ(claim->target.filter, FilterMode::Bilinear);
            EXPECT_EQ(claim->target.format, RenderTextureFormat::RGBA8);
        }
        EXPECT_EQ(Of<record::Blit>(records).size(), static_cast<std::size_t>(c.blits));
    }
}

TEST_F(BlurTest, KawaseRunsOnlyWhileItsNameIsInTheSetComparedExactly) {
    UseFeatures({Blur("KawaseBlur", {{"blurName", ""}}), Blur("KawaseBlur", {{"blurName", "Menu"}})});
    // Counts over the whole frame. Both features' passes carry the name "KawaseBlur", so the
    // result is 2 when both run.
    auto runs = [this] {
        std::size_t n = 0;
        for (const auto* b : RecordsOf<record::BeginPass>()) n += b->pass == "KawaseBlur";
        return n;
    };
    struct Step {
        const char* add;
        const char* remove;
        std::size_t passes;
    };
    // The rows build on each other, since the set is not cleared between them. After the last one
    // it still holds "menu", which matches neither feature.
    const Step steps[] = {
        {nullptr, nullptr, 0},  // empty: not even the empty name runs
        {"menu", nullptr, 0},   // case counts
        {"", nullptr, 1},       // the empty name starts the first
        {"Menu", nullptr, 2},  {nullptr, "", 1}, {nullptr, "Menu", 0},
    };
    for (const Step& s : steps) {
        if (s.add) KawaseBlur::Enabled().Add(s.add);
        if (s.remove) KawaseBlur::Enabled().Remove(s.remove);
        Frame();
        EXPECT_EQ(runs(), s.passes) << (s.add ? s.add : "-") << " " << (s.remove ? s.remove : "-");
    }
    // A set given in place of the old one counts from then on.
    auto other = std::make_shared<StringSet>();
    // The features are not rebuilt after the swap, so the one run expected below shows that the
    // new set is consulted without creating them again.
    other->Add("Menu");
    KawaseBlur::SetEnabled(other);
    Frame();
    EXPECT_EQ(runs(), 1u);
    EXPECT_THROW(KawaseBlur::SetEnabled(nullptr), std::invalid_argument);
    EXPECT_EQ(KawaseBlur::GetEnabled(), other);
}

// This variant obeys its own static switch: the fixture's name set is empty here, yet three blits
// are expected while it is on. Turning it off stops the blits but not the pass, which still
// claims, binds and releases its targets.
TEST_F(BlurTest, KawaseWithMaskDeclaresTheSecondTargetAndDrawsNothingWhileOff) {
    Screen::SetResolution(1001, 601);
    UseFeatures({Blur("KawaseBlurWithMask", {{"blurPasses", 3}})});
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        KawaseBlurWithMask::Enabled = enabled;
        Frame();
        ASSERT_TRUE(RenderPipeline::lastFrame().issues.empty());
        const auto records = PassRecords("KawaseBlurWithMask");
        ASSERT_FALSE(records.empty());
        const auto claims = Of<record::ClaimTarget>(records);
        ASSERT_EQ(claims.size(), 2u);
        EXPECT_EQ(claims[0]->target.width, 1001);
        EXPECT_EQ(claims[0]->target.height, 601);
        const auto binds = Of<record::SetTarget>(records);
        ASSERT_FALSE(binds.empty());
        EXPECT_EQ(binds[0]->color.name, "tmpBlurRT2");
        EXPECT_EQ(Of<record::Blit>(records).size(), enabled ? 3u : 0u);
        EXPECT_EQ(Of<record::ReleaseTarget>(records).size(), 2u);
    }
}

// Two chains in one frame must not share temporaries, or the second would overwrite what the first
// published. Hence four distinct claimed ids, and each global pointing at the target its own chain
// wrote last.
TEST_F(BlurTest, KawaseBlursThatRunTogetherEachPublishTheirOwnTarget) {
    KawaseBlur::Enabled().Add("ui");
    // Beside a KawaseBlur publishing "_blurA", one of either kind publishing "_blurB".
    for (const char* second : {"KawaseBlur", "KawaseBlurWithMask"}) {
        SCOPED_TRACE(second);
        logs.clear();
        UseFeatures({Blur("KawaseBlur", {{"blurName", "ui"}, {"targetName", "_blurA"}}),
                     Blur(second, {{"blurName", "ui"}, {"targetName", "_blurB"}, {"blurPasses", 3}})});
        for (int frame = 0; frame < 3; ++frame) {
            SCOPED_TRACE(frame);
            Frame();
            ASSERT_TRUE(RenderPipeline::lastFrame().issues.empty())
                << RenderPipeline::lastFrame().issues[0].Message();
            // The target each chain wrote last, in pass order.
            std::vector<int> lastWritten;
            std::set<int> claimed;
            for (const Record& r : RenderPipeline::lastFrame().cameras.at(0).records) {
                // Opens a slot holding -1 at the start of a Kawase pass of either kind. Later
                // blits overwrite the newest slot, so it ends with the destination of that chain's
                // last blit.
                if (auto* pass = std::get_if<record::BeginPass>(&r); pass && pass->pass.starts_with("Kawase"))
                    lastWritten.push_back(-1);
                if (auto* blit = std::get_if<record::Blit>(&r); blit && !lastWritten.empty())
                    lastWritten.back() = blit->dest.id;
                if (auto* claim = std::get_if<record::ClaimTarget>(&r)) claimed.insert(claim->target.id);
            }
            EXPECT_EQ(claimed.size(), 4u) << "each pass on targets of its own";
            ASSERT_EQ(lastWritten.size(), 2u);
            EXPECT_NE(lastWritten[0], lastWritten[1]);
            EXPECT_EQ(Shader::GetGlobalTexture(PropertyToID("_blurA")).slot, lastWritten[0]);
            EXPECT_EQ(Shader::GetGlobalTexture(PropertyToID("_blurB")).slot, lastWritten[1]);
            EXPECT_EQ(RenderPipeline::targetPool().inUseCount(), 0);
        }
        EXPECT_TRUE(Messages(LogType::Error).empty());
    }
}

// The pass copies the camera image into a buffer without a material, then draws it back through
// the blur material. The buffer's sides are the camera's divided by the scaling and truncated:
// 1000 / 3 gives 333, and 101 / 0.5 gives 202, so a factor below 1 enlarges it.
TEST_F(BlurTest, BokehBufferAndShaderValues) {
    struct Case {
        int width, height;
        float scaling;
        int expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {1920, 1080, 2, 960, 540},
        {1000, 1000, 3, 333, 333},
        {101, 51, 0.5f, 202, 102},
        // A buffer keeps one pixel a side.
        {640, 360, 1000, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " / " << c.scaling);
        Screen::SetResolution(c.width, c.height);
        UseFeatures({Blur("BokehBlur", {{"RTDownScaling", c.scaling}})});
        EXPECT_EQ(BokehBlur::RTDownScaling, c.scaling);
        EXPECT_EQ(BokehBlur::Iteration, 32);
        EXPECT_EQ(BokehBlur::BlurRadius, 1.0f);
        Frame();
        ASSERT_TRUE(RenderPipeline::lastFrame().issues.empty());
        const auto records = PassRecords("BokehBlur");
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(std::get<record::BeginPass>(records[0]).event, 300);
        const auto claims = Of<record::ClaimTarget>(records);
        ASSERT_EQ(claims.size(), 1u);
        EXPECT_EQ(claims[0]->target.name, "_BufferRT1");
        EXPECT_EQ(claims[0]->target.width, c.expectedWidth);
        EXPECT_EQ(claims[0]->target.height, c.expectedHeight);
        EXPECT_EQ(claims[0]->target.depthBits, 0);
        EXPECT_EQ(claims[0]->target.filter, FilterMode::Bilinear);
        const auto blits = Of<record::Blit>(records);
        ASSERT_EQ(blits.size(), 2u);
        EXPECT_EQ(Name(blits[0]->source), "camera");
        EXPECT_EQ(Name(blits[0]->dest), "_BufferRT1");
        EXPECT_FALSE(blits[0]->material);
        EXPECT_EQ(Name(blits[1]->source), "_BufferRT1");
        EXPECT_EQ(Name(blits[1]->dest), "camera");
        EXPECT_EQ(blits[1]->material, material);
        EXPECT_EQ(blits[1]->pass, 0);
        Vector4 params, golden;
        for (const auto& [id, value] : *blits[1]->materialProperties) {
            if (id == PropertyToID("_Params")) params = std::get<Vector4>(value);
            if (id == PropertyToID("_GoldenRot")) golden = std::get<Vector4>(value);
        }
        // Iteration count, radius, then the size of one texel of the buffer, not of the screen:
        // 1/960 and 1/540 in the first case.
        EXPECT_EQ(params, Vector4(32, 1, 1.0f / static_cast<float>(c.expectedWidth),
                                  1.0f / static_cast<float>(c.expectedHeight)));
        EXPECT_EQ(golden, Vector4(-0.7373688f, 0.6754904f, -0.6754904f, -0.7373688f));
        const auto releases = RecordsOf<record::ReleaseTarget>();
        ASSERT_EQ(releases.size(), 1u);
        EXPECT_EQ(releases[0]->target.name, "_BufferRT1");
    }
}

// The static values are read when the frame runs, so a script's change shows without rebuilding: a
// scaling of 4 turns 1920 x 1080 into 480 x 270.
TEST_F(BlurTest, ScriptsChangesToTheBokehValuesHoldUntilTheNextCreate) {
    Screen::SetResolution(1920, 1080);
    UseFeatures({Blur("BokehBlur", {{"Iteration", 8}, {"BlurRadius", 2.5}})});
    EXPECT_EQ(BokehBlur::Iteration, 8);
    BokehBlur::Iteration = 16;
    BokehBlur::BlurRadius = 3;
    BokehBlur::RTDownScaling = 4;
    Frame();
    const auto records = PassRecords("BokehBlur");
    EXPECT_EQ(Of<record::ClaimTarget>(records).at(0)->target.width, 480);
    Vector4 params;
    for (const auto& [id, value] : *Of<record::Blit>(records).at(1)->materialProperties)
        if (id == PropertyToID("_Params")) params = std::get<Vector4>(value);
    EXPECT_EQ(params, Vector4(16, 3, 1.0f / 480, 1.0f / 270));
    // Creating a BokehBlur again without settings writes the defaults over the script's values.
    UseFeatures({Blur("BokehBlur")});
    EXPECT_EQ(BokehBlur::Iteration, 32);
    EXPECT_EQ(BokehBlur::RTDownScaling, 2.0f);
}

// Zero, negative, NaN and infinite factors give no usable size, so the pass is left out of the
// frame. One warning covers a run of bad frames, and a good frame in between rearms it.
TEST_F(BlurTest, AnUnusableDownScalingSkipsThePassAndIsLoggedOnce) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    UseFeatures({Blur("BokehBlur")});
    for (float scaling : {0.0f, -2.0f, nan, inf, -inf}) {
        SCOPED_TRACE(scaling);
        logs.clear();
        BokehBlur::RTDownScaling = scaling;
        Frame();
        Frame();
        EXPECT_TRUE(PassRecords("BokehBlur").empty());
        EXPECT_EQ(Messages(LogType::Warning).size(), 1u);
        // Usable again: it runs, and a later unusable value is told again.
        BokehBlur::RTDownScaling = 2;
        Frame();
        EXPECT_FALSE(PassRecords("BokehBlur").empty());
    }
    // Tiny and huge quotients stay within a texture's sides.
    EXPECT_EQ(BokehBlur::BufferSide(1920, 1e-30f), Texture::kMaxSize);
    // The quotient truncates to 0 and is raised to 1.
    EXPECT_EQ(BokehBlur::BufferSide(1920, 1e30f), 1);
    EXPECT_EQ(BokehBlur::BufferSide(1000, 3), 333);
    EXPECT_EQ(BokehBlur::BufferSide(1000, nan), std::nullopt);
}

TEST_F(BlurTest, AFeatureWithoutItsMaterialEnqueuesNothingAndSaysSoOnce) {
    // The entries below give no blurName. Holding the empty name keeps the set from being what
    // stops a KawaseBlur whose name is empty.
    KawaseBlur::Enabled().Add("");
    for (const char* type : {"BokehBlur", "KawaseBlur", "KawaseBlurWithMask"}) {
        SCOPED_TRACE(type);
        logs.clear();
        UseFeatures({Entry(type)});
        Frame();
        Frame();
        EXPECT_TRUE(PassRecords(type).empty());
        // A missing material is reported as a warning and not as a pipeline issue, and the second
        // frame does not repeat it.
        EXPECT_TRUE(RenderPipeline::lastFrame().issues.empty());
        const auto warnings = Messages(LogType::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("blurMaterial"), std::string::npos);
        EXPECT_TRUE(Messages(LogType::Error).empty());
    }
}

}  // namespace
}  // namespace render::testing
