// The frame record's pool accounting and its text form.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "engine/graphics/command_buffer.h"
#include "engine/graphics/test/render_fixture.h"

namespace rendertest {
namespace {

// A pass that claims "_tmp" in Configure and whose Execute and FrameCleanup are given by the case.
class PoolPass : public ScriptableRenderPass {
  public:
    // Each of the three functions may be null. A nullptr argument becomes an empty std::function,
    // which the overrides test before they call it, so a case spells out just the steps it needs.
    PoolPass(std::string name, std::function<void(CommandBuffer&)> configure,
             std::function<void(ScriptableRenderContext&)> execute, std::function<void(CommandBuffer&)> cleanup)
        : ScriptableRenderPass(std::move(name)),
          configure_(std::move(configure)),
          execute_(std::move(execute)),
          cleanup_(std::move(cleanup)) {}
    void Configure(CommandBuffer& cmd, const RenderTextureDescriptor&) override {
        if (configure_) configure_(cmd);
    }
    void Execute(ScriptableRenderContext& context, RenderingData&) override {
        if (execute_) execute_(context);
    }
    void FrameCleanup(CommandBuffer& cmd) override {
        if (cleanup_) cleanup_(cmd);
    }

  private:
    // Calling an empty std::function throws std::bad_function_call, so the test before each call
    // must stay.
    std::function<void(CommandBuffer&)> configure_;
    std::function<void(ScriptableRenderContext&)> execute_;
    std::function<void(CommandBuffer&)> cleanup_;
};

// Wraps one pass as a feature. The same pass object is enqueued on each AddRenderPasses call, so
// whatever state a pass's functions keep carries over from camera to camera and frame to frame.
class OnePassFeature : public ScriptableRendererFeature {
  public:
    explicit OnePassFeature(std::unique_ptr<ScriptableRenderPass> pass) : pass_(std::move(pass)) {}
    void Create() override {}
    // The renderer gets a plain pointer while ownership stays here, so the feature has to outlive
    // any use of the queue.
    void AddRenderPasses(ScriptableRenderer& renderer, RenderingData&) override { renderer.EnqueuePass(pass_.get()); }

  private:
    std::unique_ptr<ScriptableRenderPass> pass_;
};

class FrameRecordTest : public RenderTest {
  protected:
    // One feature for each pass, in this order.
    template <class... Pass>
    void Use(std::unique_ptr<Pass>... passes) {
        // Each call builds a new renderer, so the cases of a loop do not pile up passes. The comma
        // fold below runs left to right, which is what keeps the features in argument order.
        auto renderer = std::make_unique<ScriptableRenderer>();
        (renderer->AddFeature(std::make_unique<OnePassFeature>(std::move(passes))), ...);
        RenderPipeline::SetRenderer(std::move(renderer));
    }
    // The one id that the passes of these tests claim and release.
    const int tmp = PropertyToID("_tmp");
};

// Each case runs one frame of one camera with a pass that breaks one rule, and expects exactly one
// issue in the frame's record and one matching error in the log.
TEST_F(FrameRecordTest, EachPoolMisuseIsReportedWithThePassName) {
    // A local copy lets the lambdas capture the number by value; naming the member would make them
    // capture `this`.
    const int tmp = this->tmp;
    auto claim = [tmp](CommandBuffer& cmd) { cmd.GetTemporaryRT(tmp, 16, 16); };
    auto release = [tmp](CommandBuffer& cmd) { cmd.ReleaseTemporaryRT(tmp); };
    // One misuse: the pass's three steps, null where it does nothing, then the issue and the full
    // log line expected from it.
    struct Case {
        const char* what;
        std::function<void(CommandBuffer&)> configure;
        std::function<void(ScriptableRenderContext&)> execute;
        std::function<void(CommandBuffer&)> cleanup;
        PoolIssue::Kind kind;
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {"target kept past the camera", claim, nullptr, nullptr, PoolIssue::Kind::TargetNotReleased, "_tmp",
         "Render pass 'Leaky' did not release the temporary target '_tmp' in the frame of camera 'Main'"},
        {"command buffer kept past the camera", claim,
         [](ScriptableRenderContext&) { CommandBufferPool::Get("kept"); }, release,
         PoolIssue::Kind::CommandBufferNotReturned, "kept",
         "Render pass 'Leaky' did not return the command buffer 'kept' in the frame of camera 'Main'"},
        {"an id claimed twice and released once",
         [tmp](CommandBuffer& cmd) {
             // Two claims under one id need two releases. The single release in cleanup gives one
             // target back and leaves the other held, hence one issue and not two.
             cmd.GetTemporaryRT(tmp, 16, 16);
             cmd.GetTemporaryRT(tmp, 8, 8);
         },
         nullptr, release, PoolIssue::Kind::TargetNotReleased, "_tmp",
         "Render pass 'Leaky' did not release the temporary target '_tmp' in the frame of camera 'Main'"},
        {"release of an id never claimed", nullptr, nullptr, release, PoolIssue::Kind::ReleaseNeverClaimed,
         "_tmp",
         "Render pass 'Leaky' released the unclaimed temporary target '_tmp' in the frame of camera 'Main'"},
    };
    MakeCamera("Main");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The check on messages compares the whole list of errors, so those of the case before
        // have to go first.
        logs.clear();
        Use(std::make_unique<PoolPass>("Leaky", c.configure, c.execute, c.cleanup));
        Frame();
        const auto& issues = RenderPipeline::lastFrame().issues;
        // ASSERT and not EXPECT, because issues[0] below would read past an empty list. A failure
        // here ends the test, so later cases do not run.
        ASSERT_EQ(issues.size(), 1u);
        EXPECT_EQ(issues[0].kind, c.kind);
        EXPECT_EQ(issues[0].pass, "Leaky");
        EXPECT_EQ(issues[0].name, c.name);
        EXPECT_EQ(issues[0].camera, "Main");
        EXPECT_EQ(Messages(LogType::Error), std::vector<std::string>{c.message});
        // Whatever the pass kept, the camera's frame gives its targets back.
        EXPECT_EQ(RenderPipeline::targetPool().inUseCount(), 0);
    }
}

// Two frames of two cameras make four claims of the same 32x32 target and four uses of a command
// buffer. Both pools ending at a size of one shows that each round took what the round before gave
// back.
TEST_F(FrameRecordTest, AFrameOverTwoCamerasReturningEverythingReportsNothingAndReusesThePools) {
    const int tmp = this->tmp;
    Use(std::make_unique<PoolPass>(
        "Tidy", [tmp](CommandBuffer& cmd) { cmd.GetTemporaryRT(tmp, 32, 32, 0, FilterMode::Bilinear); },
        [](ScriptableRenderContext& context) {
            // Get, fill, execute and release happen in this order within one Execute, so the
            // buffer is back in its pool before the next camera asks for one.
            CommandBuffer* cmd = CommandBufferPool::Get("Tidy");
            cmd->ClearRenderTarget(false, true, Color(1, 1, 1, 1));
            context.ExecuteCommandBuffer(*cmd);
            CommandBufferPool::Release(cmd);
        },
        [tmp](CommandBuffer& cmd) { cmd.ReleaseTemporaryRT(tmp); }));
    MakeCamera("A", 0);
    MakeCamera("B", 1);
    Frame();
    Frame();
    EXPECT_TRUE(RenderPipeline::lastFrame().issues.empty());
    // The log is not cleared between the two frames, so this covers both, while lastFrame() above
    // speaks for the second alone.
    EXPECT_TRUE(Messages(LogType::Error).empty());
    EXPECT_EQ(RenderPipeline::targetPool().size(), 1);
    EXPECT_EQ(RenderPipeline::targetPool().inUseCount(), 0);
    EXPECT_EQ(CommandBufferPool::pooledCount(), 1);
    // Both cameras drew into the same pooled target.
    const auto a = RecordsOf<record::ClaimTarget>(0);
    const auto b = RecordsOf<record::ClaimTarget>(1);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(a[0]->target, b[0]->target);
}

// Both passes hold `_tmp` at the same time, since the second claims it before the first has
// released it. The claims of one id behave like a stack: the id means the newest one, and a
// release takes the newest away.
TEST_F(FrameRecordTest, AnIdClaimedAgainWhileHeldGetsATargetOfItsOwnAndPublishedClaimsKeepTheirs) {
    const int tmp = this->tmp;
    auto claim = [tmp](CommandBuffer& cmd) { cmd.GetTemporaryRT(tmp, 16, 16); };
    // The release carries just the id, so the order of the claims decides which target goes back,
    // not the pass that asks.
    auto release = [tmp](CommandBuffer& cmd) { cmd.ReleaseTemporaryRT(tmp); };
    // Each pass publishes "_tmp" under its own name; the second then reads the first's by that name.
    auto publish = [tmp](const char* name, bool readFirst) {
        // Captures by value because the returned function outlives this call. `name` is copied as
        // a pointer, which stays valid as the callers pass string literals.
        return [=](ScriptableRenderContext& context) {
            // A buffer of its own and not one from the pool, so there is nothing to return and no
            // issue to report.
            CommandBuffer cmd(name);
            cmd.SetGlobalTexture(name, tmp);
            // The source has to come through the published name: by now `_tmp` means the second
            // pass's own target, and using it here would blit that target onto itself.
            if (readFirst) cmd.Blit(Shader::GetGlobalTexture(PropertyToID("_first")), tmp);
            context.ExecuteCommandBuffer(cmd);
        };
    };
    Use(std::make_unique<PoolPass>("First", claim, publish("_first", false), release),
        std::make_unique<PoolPass>("Second", claim, publish("_second", true), release));
    MakeCamera("Main");
    // Three rounds, so a target lost in a frame would show up as a pool larger than two or a count
    // in use above zero.
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        Frame();
        EXPECT_TRUE(RenderPipeline::lastFrame().issues.empty());
        EXPECT_TRUE(Messages(LogType::Error).empty());
        const auto claims = RecordsOf<record::ClaimTarget>();
        ASSERT_EQ(claims.size(), 2u);
        EXPECT_NE(claims[0]->target.id, claims[1]->target.id);
        // Looking up a name that was never published yields 0 through operator[], so a missing
        // record shows as a wrong id in the checks below.
        std::map<std::string, int> published;
        for (const auto* g : RecordsOf<record::SetGlobal>())
            published[PropertyName(g->nameId)] = g->texture.id;
        // The first pass published while its claim was the newest. `_first` stays with claims[0]
        // even though `_tmp` means claims[1] from the second claim on.
        EXPECT_EQ(published["_first"], claims[0]->target.id);
        EXPECT_EQ(published["_second"], claims[1]->target.id);
        const auto blits = RecordsOf<record::Blit>();
        ASSERT_EQ(blits.size(), 1u);
        EXPECT_EQ(blits[0]->source.id, claims[0]->target.id)
            << "the first pass's target, by its published name";
        EXPECT_EQ(blits[0]->dest.id, claims[1]->target.id) << "the id names its newest claim";
        // Both go back: the newest first.
        const auto releases = RecordsOf<record::ReleaseTarget>();
        ASSERT_EQ(releases.size(), 2u);
        EXPECT_EQ(releases[0]->target.id, claims[1]->target.id);
        EXPECT_EQ(releases[1]->target.id, claims[0]->target.id);
        EXPECT_EQ(RenderPipeline::targetPool().inUseCount(), 0);
        EXPECT_EQ(RenderPipeline::targetPool().size(), 2);
    }
}

TEST_F(FrameRecordTest, TemporaryTargetsOfSizesThatComeAndGoDoNotGrowThePool) {
    const int tmp = this->tmp;
    // The pass captures this by reference, so its Configure claims the size set at the top of each
    // round: 16 in the first, 35 in the last.
    int side = 16;
    Use(std::make_unique<PoolPass>(
        "Resizing", [&](CommandBuffer& cmd) { cmd.GetTemporaryRT(tmp, side, side); }, nullptr,
        [tmp](CommandBuffer& cmd) { cmd.ReleaseTemporaryRT(tmp); }));
    MakeCamera("Main");
    for (int frame = 0; frame < 20; ++frame) {
        side = 16 + frame;  // a new size every frame
        Frame();
        // The claim has exactly the width asked for; a pooled target left from the frame before,
        // one pixel smaller, does not stand in for it.
        EXPECT_EQ(RecordsOf<record::ClaimTarget>()[0]->target.width, side);
    }
    // A pool that kept every size would hold 20 targets here. The bound ties what may stay to the
    // number of frames a target may lie idle.
    EXPECT_LE(RenderPipeline::targetPool().size(), TemporaryTargetPool::kIdleFrames + 2);
    EXPECT_TRUE(RenderPipeline::lastFrame().issues.empty());
}

TEST_F(FrameRecordTest, ACommandBufferKeptIsReportedOnceAndNeverHandedOutTwice) {
    // Lives outside the pass's function, so just the first frame takes a buffer. In the second it
    // is already set and the pass does nothing.
    CommandBuffer* kept = nullptr;
    Use(std::make_unique<PoolPass>("Keeper", nullptr,
                                   [&](ScriptableRenderContext&) {
                                       if (!kept) kept = CommandBufferPool::Get("kept");
                                   },
                                   nullptr));
    MakeCamera("Main");
    Frame();
    Frame();
    // This is the second frame's list. Empty here and one error over both frames together means
    // that the first frame reported the buffer and the second did not repeat it.
    EXPECT_TRUE(RenderPipeline::lastFrame().issues.empty());
    EXPECT_EQ(Messages(LogType::Error).size(), 1u);
    // Handing the kept buffer out again would give it two users, each recording into the other's
    // commands.
    EXPECT_NE(CommandBufferPool::Get("other"), kept);
}

TEST_F(FrameRecordTest, TheTextFormHasOneRecordALine) {
    Camera* camera = MakeCamera("Main");
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = Color(0, 0, 0, 1);
    // With the camera at z = -5 the view matrix has the third row 0,0,-1,-5. The box at z = 0 gets
    // the view depth -1 * 0 - 5 = -5, as the view looks down its negative z axis.
    camera->gameObject()->transform()->SetPosition({0, 0, -5});
    auto material = MakeMaterial("Red", MakeShader("Test/Red"));
    material->SetColor("_Color", Color(1, 0, 0, 1));
    MakeRenderer("Box", {0, 0, 0}, material);
    Frame();
    const std::string text = RenderPipeline::lastFrame().ToText();
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops the line end, so a text with or without a final newline gives the same number
    // of lines.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::size_t count = 0;
    for (const auto& c : RenderPipeline::lastFrame().cameras) count += c.records.size();
    EXPECT_EQ(lines.size(), count);
    // rfind with position 0 matches at the start of the line or not at all, so this pins the
    // beginning of the camera's line and leaves what follows the matrix free.
    EXPECT_EQ(lines[0].rfind("camera \"Main\" target=screen 1280x720 ARGB32 depth=24 stencil=8 Bilinear "
                             "viewport=(0,0,1280,720) clear=SolidColor background=(0,0,0,1) flipped=0 "
                             "view=[1,0,0,0;0,1,0,0;0,0,-1,-5;0,0,0,1]",
                             0),
              0u)
        << lines[0];
    EXPECT_EQ(lines[1], "target color=screen depth=none size=1280x720");
    EXPECT_EQ(lines[2], "clear color depth stencil value=(0,0,0,1) z=1");
    EXPECT_EQ(lines[3], "pass \"DrawOpaqueObjects\" event=250 native=0");
    // The box's queue of 2000 lies within 0..2500, so it is the one renderer counted in drawn=1
    // and has the draw line after this one.
    EXPECT_EQ(lines[5], "renderers tags=Unlit,Forward,ForwardOnly queue=0..2500 layers=ffffffff rendering=ffffffff "
                        "motion=included sort=CommonOpaque drawn=1");
    // The matrix is the identity because the box stands at the origin, and props lists the colour
    // set on the material above.
    EXPECT_EQ(lines[6], "draw renderer=\"Box\" mesh=Cube sub=0 material=Red shader=Test/Red pass=0 queue=2000 "
                        "matrix=[1,0,0,0;0,1,0,0;0,0,1,0;0,0,0,1] props={_Color=(1,0,0,1)} block={}");
}

}  // namespace
}  // namespace rendertest
