// The per-camera frame: pass order, steps, targets and clears, the command stream, renderer lists, and
// the frame loop's render step.
#include <gtest/gtest.h>

#include <functional>

#include "engine/graphics/command_buffer.h"
#include "engine/graphics/test/render_fixture.h"
#include "engine/render_hooks.h"

namespace rendertest {
namespace {

// A pass whose steps are lambdas; each step also notes itself in a shared trace.
class LambdaPass : public ScriptableRenderPass {
  public:
    using ConfigureStep = std::function<void(LambdaPass&, CommandBuffer&, const RenderTextureDescriptor&)>;
    using ExecuteStep = std::function<void(ScriptableRenderContext&, RenderingData&)>;
    using CleanupStep = std::function<void(CommandBuffer&)>;

    // The pass keeps a bare pointer to the trace, so the vector must outlive the steps that run.
    // Null turns tracing off.
    LambdaPass(std::string name, RenderPassEvent event, std::vector<std::string>* trace)
        : ScriptableRenderPass(std::move(name)), trace_(trace) {
        renderPassEvent = event;
    }
    // The step is noted before its lambda runs, so a lambda that throws still leaves its entry in
    // the trace. The other two steps do the same, and the test of failing steps relies on it.
    void Configure(CommandBuffer& cmd, const RenderTextureDescriptor& d) override {
        Note("Configure");
        if (configure) configure(*this, cmd, d);
    }
    void Execute(ScriptableRenderContext& context, RenderingData& data) override {
        Note("Execute");
        if (execute) execute(context, data);
    }
    void FrameCleanup(CommandBuffer& cmd) override {
        Note("FrameCleanup");
        if (cleanup) cleanup(cmd);
    }
    // These start empty, and an empty one is skipped. Tests fill them in after AddPass has handed
    // the pass over, which works because they are not called before a frame runs.
    ConfigureStep configure;
    ExecuteStep execute;
    CleanupStep cleanup;

  private:
    void Note(const char* step) {
        // An entry reads like "late.Execute".
        if (trace_) trace_->push_back(passName() + "." + step);
    }
    std::vector<std::string>* trace_;
};

// A feature that enqueues its passes, in order, for every camera.
class PassesFeature : public ScriptableRendererFeature {
  public:
    void Create() override { ++created; }
    void AddRenderPasses(ScriptableRenderer& renderer, RenderingData&) override {
        // The renderer gets a bare pointer and the feature stays the owner, so the same pass
        // objects run again for each camera and frame.
        for (auto& p : passes) renderer.EnqueuePass(p.get());
    }
    // Held by pointer so that a pass keeps its address when the vector grows; both the references
    // from AddPass and the pointers in the renderer depend on that.
    std::vector<std::unique_ptr<LambdaPass>> passes;
    int created = 0;
};

class PipelineTest : public RenderTest {
  protected:
    // Installs a renderer with one PassesFeature on first use and returns that feature from then
    // on. A test that never calls this or AddPass leaves the pipeline's renderer as it is.
    PassesFeature& Feature() {
        if (!feature_) {
            auto renderer = std::make_unique<ScriptableRenderer>();
            // The bare pointer is taken before the renderer moves into the pipeline. It stays
            // valid because the move transfers ownership and leaves the feature where it is, but
            // it would dangle if the pipeline's renderer were replaced during the test.
            feature_ = static_cast<PassesFeature*>(&renderer->AddFeature(std::make_unique<PassesFeature>()));
            RenderPipeline::SetRenderer(std::move(renderer));
        }
        return *feature_;
    }
    // The order of the calls is the enqueue order, which decides between passes of the same event.
    LambdaPass& AddPass(std::string name, RenderPassEvent event) {
        Feature().passes.push_back(std::make_unique<LambdaPass>(std::move(name), event, &trace));
        return *Feature().passes.back();
    }
    // Turns the records of one camera in the last frame into text. The index counts rendered
    // cameras in render order, not the order of their creation, and at() throws when there is no
    // such camera.
    std::vector<std::string> Lines(std::size_t camera = 0) const {
        std::vector<std::string> out;
        for (const auto& r : RenderPipeline::lastFrame().cameras.at(camera).records) out.push_back(RecordToText(r));
        return out;
    }
    // Reads the recorded passes, so the built-in ones appear too, unlike in the trace, which holds
    // notes from LambdaPass objects alone.
    std::vector<std::string> PassOrder(std::size_t camera = 0) const {
        std::vector<std::string> out;
        for (const auto* p : RecordsOf<record::BeginPass>(camera)) out.push_back(p->pass);
        return out;
    }

    // The trace is not cleared between frames, so entries add up over a test that runs several.
    std::vector<std::string> trace;
    PassesFeature* feature_ = nullptr;
};

TEST_F(PipelineTest, PassesRunByEventThenEnqueueOrderAndEveryPassIsCleanedUpLast) {
    MakeCamera("Main");
    // The passes are added out of event order on purpose, so the expected order cannot come from
    // enqueueing alone.
    AddPass("late", RenderPassEvent::AfterRenderingTransparents);
    AddPass("first250", RenderPassEvent::BeforeRenderingOpaques);
    AddPass("at300", RenderPassEvent::AfterRenderingOpaques);
    AddPass("second250", RenderPassEvent::BeforeRenderingOpaques);
    // The feature is created when it is installed, before any frame has run.
    EXPECT_EQ(Feature().created, 1);
    Frame();
    // The event sorts first and enqueue order breaks ties: first250 and second250 share event 250.
    // DrawOpaqueObjects has event 250 as well and comes after both.
    EXPECT_EQ(PassOrder(), (std::vector<std::string>{"first250", "second250", "DrawOpaqueObjects", "at300",
                                                     "DrawTransparentObjects", "late"}));
    // Configure and Execute alternate pass by pass, while the cleanups wait until the last pass
    // has executed. A target claimed by one pass can therefore still be read by a later one.
    EXPECT_EQ(trace, (std::vector<std::string>{
                         "first250.Configure", "first250.Execute", "second250.Configure", "second250.Execute",
                         "at300.Configure", "at300.Execute", "late.Configure", "late.Execute",
                         "first250.FrameCleanup", "second250.FrameCleanup", "at300.FrameCleanup",
                         "late.FrameCleanup"}));
    // Create runs once, when the pipeline makes the feature; AddRenderPasses every camera and frame.
    Frame();
    EXPECT_EQ(Feature().created, 1);
    // Four passes with three steps each note 12 entries a frame, and two frames make 24.
    EXPECT_EQ(trace.size(), 24u);
}

TEST_F(PipelineTest, AFailingStepEndsOnlyThatPassAndEveryPassIsStillCleanedUp) {
    MakeCamera("Main");
    AddPass("configureThrows", RenderPassEvent::BeforeRenderingOpaques).configure =
        [](LambdaPass&, CommandBuffer&, const RenderTextureDescriptor&) { throw std::runtime_error("bad configure"); };
    // Shares its event with cleanupThrows, which must still run after this one fails.
    AddPass("executeThrows", RenderPassEvent::AfterRenderingOpaques).execute = [](auto&, auto&) {
        throw std::runtime_error("bad execute");
    };
    AddPass("cleanupThrows", RenderPassEvent::AfterRenderingOpaques).cleanup = [](CommandBuffer&) {
        throw std::runtime_error("bad cleanup");
    };
    AddPass("fine", RenderPassEvent::AfterRenderingTransparents);
    Frame();
    // A failed Configure skips that pass's Execute, so configureThrows has no Execute entry, yet
    // it is still cleaned up. The throw in cleanupThrows does not stop the cleanup of the pass
    // after it.
    EXPECT_EQ(trace, (std::vector<std::string>{"configureThrows.Configure", "executeThrows.Configure",
                                               "executeThrows.Execute", "cleanupThrows.Configure",
                                               "cleanupThrows.Execute", "fine.Configure", "fine.Execute",
                                               "configureThrows.FrameCleanup", "executeThrows.FrameCleanup",
                                               "cleanupThrows.FrameCleanup", "fine.FrameCleanup"}));
    // The exceptions do not leave the frame. Each becomes one error message with the pass, the
    // step and the exception's text, in the order in which the steps failed.
    EXPECT_EQ(Messages(LogType::Error),
              (std::vector<std::string>{"Render pass 'configureThrows' failed in Configure: bad configure",
                                        "Render pass 'executeThrows' failed in Execute: bad execute",
                                        "Render pass 'cleanupThrows' failed in FrameCleanup: bad cleanup"}));
}

TEST_F(PipelineTest, TheLastConfigureTargetAndClearWinAndTheNextCameraStartsAfresh) {
    MakeCamera("A", 0);
    MakeCamera("B", 1);
    const int a = PropertyToID("_targetA"), b = PropertyToID("_targetB");
    // Lets the one pass act differently for each camera. Camera A has the lower depth and comes
    // first, so it takes the configuring branch and flips the flag; for B, Configure returns
    // without declaring anything.
    bool configureOnce = true;
    AddPass("targets", RenderPassEvent::BeforeRenderingOpaques).configure =
        [&](LambdaPass& pass, CommandBuffer& cmd, const RenderTextureDescriptor& d) {
            if (!configureOnce) return;
            configureOnce = false;
            // The descriptor follows the camera's 1280x720 screen, so the first target becomes
            // 640x360 and the second 320x180.
            cmd.GetTemporaryRT(a, d.width / 2, d.height / 2);
            cmd.GetTemporaryRT(b, d.width / 4, d.height / 4, 0, FilterMode::Bilinear, RenderTextureFormat::R8);
            pass.ConfigureTarget(a);
            pass.ConfigureClear(ClearFlag::Color, Color(1, 0, 0, 1));
            // Replaces the target set two lines above, and the next call likewise replaces the
            // clear. The red clear must not appear in the records.
            pass.ConfigureTarget(b);
            pass.ConfigureClear(ClearFlag::All, Color(0, 0, 0, 1));
        };
    // Runs for both cameras although the claims were made for A alone, which is what produces the
    // issues checked at the end.
    Feature().passes.back()->cleanup = [&](CommandBuffer& cmd) {
        cmd.ReleaseTemporaryRT(a);
        cmd.ReleaseTemporaryRT(b);
    };
    Frame();
    // Lines builds a new vector on each call, so the result is kept in a variable: the iterators
    // compared below must belong to the same vector.
    const auto lines = Lines(0);
    const auto pass = std::find(lines.begin(), lines.end(), "pass \"targets\" event=250 native=0");
    ASSERT_NE(pass, lines.end());
    // The iterator points at the pass's own record, so an index counts the records after it.
    EXPECT_EQ(pass[1], "claim rt0:_targetA 640x360 ARGB32 depth=0 Point");
    EXPECT_EQ(pass[2], "claim rt1:_targetB 320x180 R8 depth=0 Bilinear");
    EXPECT_EQ(pass[3], "target color=rt1:_targetB depth=none size=320x180");
    EXPECT_EQ(pass[4], "clear color depth stencil value=(0,0,0,1) z=1");
    // Camera B: Configure declares nothing, so the pass draws into the camera's target, uncleared. Its
    // releases of targets it never claimed are reported.
    const auto second = Lines(1);
    const auto passB = std::find(second.begin(), second.end(), "pass \"targets\" event=250 native=0");
    ASSERT_NE(passB, second.end());
    EXPECT_EQ(passB[1], "target color=screen depth=none size=1280x720");
    // The next pass follows straight after the target record, which shows that no clear was
    // recorded for camera B.
    EXPECT_EQ(passB[2], "pass \"DrawOpaqueObjects\" event=250 native=0");
    // One issue for each of the two releases in camera B. The releases in camera A match their
    // claims and add none.
    ASSERT_EQ(RenderPipeline::lastFrame().issues.size(), 2u);
    EXPECT_EQ(RenderPipeline::lastFrame().issues[0].kind, PoolIssue::Kind::ReleaseNeverClaimed);
}

TEST_F(PipelineTest, CamerasRenderByDepthIntoTheirTargets) {
    MakeCamera("Front", 2);
    Camera* back = MakeCamera("Back", -1);
    back->SetTargetTexture(std::make_shared<RenderTexture>(RenderTextureDescriptor(128, 64), "BackTexture"));
    back->clearFlags = CameraClearFlags::SolidColor;
    back->backgroundColor = Color(0, 0, 1, 1);
    // A disabled camera gets no entry in the frame at all, so two cameras remain out of three.
    MakeCamera("Middle", 0)->SetEnabled(false);
    Frame();
    const auto& cameras = RenderPipeline::lastFrame().cameras;
    ASSERT_EQ(cameras.size(), 2u);
    // Lower depth renders first: Back at -1 comes before Front at 2 although it was made later.
    EXPECT_EQ(cameras[0].camera, "Back");
    EXPECT_EQ(cameras[1].camera, "Front");
    const auto begin = RecordsOf<record::BeginCamera>(0);
    ASSERT_EQ(begin.size(), 1u);
    EXPECT_EQ(begin[0]->target.kind, TargetRef::Kind::Texture);
    // The size comes from the 128x64 texture and not from the screen.
    EXPECT_EQ(begin[0]->target.width, 128);
    EXPECT_EQ(begin[0]->view, back->worldToCameraMatrix());
    EXPECT_EQ(Lines(0)[2], "clear color depth stencil value=(0,0,1,1) z=1");
}

TEST_F(PipelineTest, NativeRenderPassFlagIsRecordedAsThePassReadsIt) {
    // Overrides the getter and drops what the setter is given, so the record can only read true if
    // the pipeline asks the virtual getter.
    struct AlwaysNative : LambdaPass {
        using LambdaPass::LambdaPass;
        bool useNativeRenderPass() const override { return true; }
        void SetUseNativeRenderPass(bool) override {}
    };
    MakeCamera("Main");
    // Pushed directly because AddPass makes plain LambdaPass objects. This pass takes no part in
    // the trace.
    Feature().passes.push_back(std::make_unique<AlwaysNative>("native", RenderPassEvent::BeforeRenderingOpaques, nullptr));
    Feature().passes.back()->SetUseNativeRenderPass(false);
    AddPass("plain", RenderPassEvent::BeforeRenderingOpaques).SetUseNativeRenderPass(true);
    Frame();
    const auto passes = RecordsOf<record::BeginPass>();
    // Both passes have event 250 and keep their enqueue order: index 0 is the one that ignored
    // false, index 1 the one that accepted true.
    EXPECT_TRUE(passes[0]->nativeRenderPass);
    EXPECT_TRUE(passes[1]->nativeRenderPass);
    EXPECT_FALSE(passes[2]->nativeRenderPass);  // the built-in opaque pass
}

TEST_F(PipelineTest, CommandBuffersAndRendererListsExecuteInOneStreamWithValuesOfTheirMoment) {
    MakeCamera("Main");
    auto quad = Cube();
    auto material = MakeMaterial("Blur", MakeShader("Test/Blur", {"", "Second"}));
    material->SetVector("_Params", Vector4(1, 2, 3, 4));
    MakeRenderer("Box", {0, 0, 10}, MakeMaterial("Opaque", MakeShader("Test/Opaque")));
    const int tmp = PropertyToID("_BufferRT1");
    // 1023 is the largest count that one instanced draw accepts, so the stream is tested at the
    // limit.
    std::vector<Matrix4x4> matrices(1023, Matrix4x4::Translate({1, 0, 0}));
    MaterialPropertyBlock block;
    // The lambda captures the locals by reference, which holds because it runs inside the Frame
    // call below while they are all alive.
    AddPass("stream", RenderPassEvent::AfterRenderingOpaques).execute = [&](ScriptableRenderContext& context,
                                                                           RenderingData& data) {
        CommandBuffer* cmd = CommandBufferPool::Get("stream");
        cmd->GetTemporaryRT(tmp, 64, 32, 0, FilterMode::Bilinear);
        cmd->BeginSample("stream");
        cmd->Blit(BuiltinRenderTextureType::CameraTarget, tmp);
        cmd->Blit(tmp, BuiltinRenderTextureType::CameraTarget, material, 0);
        cmd->SetGlobalFloat("_offset", 1.5f);
        cmd->SetGlobalTexture("_blurTexture", tmp);
        cmd->SetViewProjectionMatrices(Matrix4x4::identity(), Matrix4x4::Scale({2, 2, 2}));
        cmd->DrawMesh(quad, Matrix4x4::Translate({0, 1, 0}), material);  // every pass
        block.SetFloatArray("_Visibility", std::vector<float>(1023, 0.5f));
        // The matrices and the block's values must be copied at this call, as both are changed
        // before the buffer executes.
        cmd->DrawMeshInstanced(quad, 0, material, 0, matrices, 1023, &block);
        cmd->SetInvertCulling(true);
        cmd->EndSample("stream");
        // Changed after recording: the draws keep what was recorded.
        matrices[0] = Matrix4x4::zero();
        block.SetFloatArray("_Visibility", {});
        context.ExecuteCommandBuffer(*cmd);
        // Empties the buffer so that the second execution does not replay the first batch of
        // commands.
        cmd->Clear();
        // Changed after executing: the records keep the values they executed with.
        material->SetVector("_Params", Vector4(9, 9, 9, 9));
        // Goes straight to the context between the two executions, so its records must land after
        // the first batch and before the second.
        context.DrawRenderers(data.cullResults, DrawingSettings(PassTags::DefaultUnlit(), SortingCriteria::CommonOpaque),
                              FilteringSettings(RenderQueueRange::opaque()));
        // Released in the second batch, after the last use. Without it the target would still
        // count as in use in the check at the end.
        cmd->ReleaseTemporaryRT(tmp);
        // Puts back the camera's own matrices, which the first batch replaced, for the passes that
        // follow.
        cmd->SetViewProjectionMatrices(data.cameraData.GetViewMatrix(), data.cameraData.GetGPUProjectionMatrix());
        context.ExecuteCommandBuffer(*cmd);
        // The buffer goes back to the pool after its last execution and must not be used beyond
        // this line.
        CommandBufferPool::Release(cmd);
    };
    Frame();
    const auto lines = Lines();
    auto at = std::find(lines.begin(), lines.end(), "pass \"stream\" event=300 native=0");
    ASSERT_NE(at, lines.end());
    // Skips the pass record and the target record after it, then takes the 14 records that the
    // checks index as 0 to 13.
    std::vector<std::string> stream(at + 2, at + 16);
    EXPECT_EQ(stream[0], "claim rt0:_BufferRT1 64x32 ARGB32 depth=0 Bilinear");
    EXPECT_EQ(stream[1], "sample begin \"stream\"");
    EXPECT_EQ(stream[2], "blit screen -> rt0:_BufferRT1 material=none");
    EXPECT_EQ(stream[3], "blit rt0:_BufferRT1 -> screen material=Blur shader=Test/Blur pass=0 props={_Params=(1,2,3,4)}");
    EXPECT_EQ(stream[4], "global _offset=1.5");
    EXPECT_EQ(stream[5], "global _blurTexture=rt0:_BufferRT1");
    // rfind with position 0 tests for a prefix, so the rest of the line is free to change.
    EXPECT_EQ(stream[6].rfind("viewprojection view=[1,0,0,0;0,1,0,0;0,0,1,0;0,0,0,1] projection=[2,0,0,0;", 0), 0u);
    // The DrawMesh call without a pass index gives one record for each of the shader's two passes,
    // 0 here and 1 on the next line.
    EXPECT_EQ(stream[7].rfind("draw mesh=Cube sub=0 material=Blur shader=Test/Blur pass=0", 0), 0u);
    EXPECT_EQ(stream[8].rfind("draw mesh=Cube sub=0 material=Blur shader=Test/Blur pass=1", 0), 0u);
    EXPECT_EQ(stream[9].rfind("instanced mesh=Cube sub=0 material=Blur shader=Test/Blur pass=0 count=1023", 0), 0u);
    EXPECT_EQ(stream[10], "invertculling on");
    EXPECT_EQ(stream[11], "sample end \"stream\"");
    // The list record comes ahead of the draws that it led to, and drawn tells how many of them
    // follow.
    EXPECT_EQ(stream[12], "renderers tags=Unlit queue=0..2500 layers=ffffffff rendering=ffffffff motion=included "
                          "sort=CommonOpaque drawn=1");
    EXPECT_EQ(stream[13].rfind("draw renderer=\"Box\" mesh=Cube sub=0 material=Opaque", 0), 0u);

    const auto instanced = RecordsOf<record::DrawInstanced>();
    ASSERT_EQ(instanced.size(), 1u);
    // Still the recorded matrix, although the caller's first one was set to zero before the buffer
    // executed.
    EXPECT_EQ((*instanced[0]->matrices)[0], Matrix4x4::Translate({1, 0, 0}));
    EXPECT_EQ(std::get<std::vector<float>>(instanced[0]->block->front().second).size(), 1023u);
    const auto blits = RecordsOf<record::Blit>();
    // The second blit is the one with a material. Its values are those from execution time, not
    // the nines set afterwards.
    EXPECT_EQ(std::get<Vector4>(blits[1]->materialProperties->front().second), Vector4(1, 2, 3, 4));
    // The draws after the global was set see it.
    const auto& globals = *instanced[0]->globals;
    const auto offset = std::find_if(globals.begin(), globals.end(),
                                     [](const auto& e) { return e.first == PropertyToID("_offset"); });
    ASSERT_NE(offset, globals.end());
    EXPECT_EQ(std::get<float>(offset->second), 1.5f);
    EXPECT_TRUE(RenderPipeline::lastFrame().issues.empty());
    // Each claim was matched by a release, so the pool has nothing left in use after the frame.
    EXPECT_EQ(RenderPipeline::targetPool().inUseCount(), 0);
}

TEST_F(PipelineTest, InstancedDrawsRefuseMoreThan1023InstancesAndMaterialsWithoutInstancing) {
    auto mesh = Cube();
    auto material = MakeMaterial("M", MakeShader("Test/Opaque"));
    // One matrix more than the limit, so that the count of 1024 is refused for its size and not
    // for a lack of matrices.
    std::vector<Matrix4x4> matrices(1024, Matrix4x4::identity());
    CommandBuffer cmd("x");
    EXPECT_NO_THROW(cmd.DrawMeshInstanced(mesh, 0, material, 0, matrices, 1023));
    // A count of zero is accepted and still recorded as a command.
    EXPECT_NO_THROW(cmd.DrawMeshInstanced(mesh, 0, material, 0, matrices, 0));
    EXPECT_THROW(cmd.DrawMeshInstanced(mesh, 0, material, 0, matrices, 1024), std::invalid_argument);
    // Eleven instances need eleven matrices, and the span holds ten.
    EXPECT_THROW(cmd.DrawMeshInstanced(mesh, 0, material, 0, std::span(matrices).first(10), 11), std::invalid_argument);
    EXPECT_THROW(cmd.DrawMeshInstanced(mesh, 1, material, 0, matrices, 1), std::invalid_argument);
    EXPECT_THROW(cmd.DrawMeshInstanced(mesh, 0, material, 1, matrices, 1), std::invalid_argument);
    // Switched off last, so the earlier refusals cannot be put down to it. The call after it is
    // otherwise valid.
    material->SetEnableInstancing(false);
    EXPECT_THROW(cmd.DrawMeshInstanced(mesh, 0, material, 0, matrices, 1), std::invalid_argument);
    // The two accepted calls are recorded, the one with zero instances among them. A refused call
    // leaves nothing in the buffer.
    EXPECT_EQ(cmd.commands().size(), 2u);
}

TEST_F(PipelineTest, RendererListsFilterByTagQueueLayersAndRenderingLayersAndSort) {
    Camera* camera = MakeCamera("Main");
    // The camera lets all layers through, so the filter of each case alone decides about layers.
    camera->cullingMask = 0xFFFFFFFFu;
    auto light = MakeMaterial("Light", MakeShader("Test/Light", {"", "VandrelLight"}));
    auto plain = MakeMaterial("Plain", MakeShader("Test/Plain"));
    auto glass = MakeMaterial("Glass", MakeShader("Test/Glass", {"VandrelLight"}, RenderQueue::kTransparent));
    MakeRenderer("far light", {0, 0, 30}, light, 3);
    MakeRenderer("near light", {0, 0, 5}, light, 3);
    MakeRenderer("other layer", {0, 0, 6}, light, 4);
    // This renderer passes the layer filter but its shader has no pass with the wanted tag, so it
    // is missing from all the expected lists.
    MakeRenderer("no light pass", {0, 0, 7}, plain, 3);
    MakeRenderer("transparent", {0, 0, 8}, glass, 3);
    // Mask 2 shares no bit with the filter mask 1, so this renderer shows up in the first case
    // alone, which sets no rendering-layer mask.
    MakeRenderer("rendering layer 2", {0, 0, 9}, light, 3)->renderingLayerMask = 2;
    RenderStateBlock stencil;
    stencil.mask = RenderStateBlock::kStencil;
    stencil.stencilReference = 8;
    stencil.stencilState = StencilState::Both(CompareFunction::Equal, StencilOp::Keep, StencilOp::Keep, StencilOp::Keep, 8, 255);
    struct Case {
        FilteringSettings filter;
        SortingCriteria sorting;
        const RenderStateBlock* state;
        std::vector<std::string> drawn;
    };
    // The third case shows that the queue outranks distance: the opaque renderers come at 5, 6 and
    // 30, and the transparent one at 8 still follows them. The second case sorts back to front, so
    // 30 comes before 5. Without sorting, the renderers keep the order in which they were made.
    const Case cases[] = {
        {FilteringSettings(RenderQueueRange::opaque(), 1u << 3), SortingCriteria::QuantizedFrontToBack, nullptr,
         {"near light", "rendering layer 2", "far light"}},
        {FilteringSettings(RenderQueueRange::opaque(), 1u << 3, 1u), SortingCriteria::CommonTransparent, &stencil,
         {"far light", "near light"}},
        {FilteringSettings(RenderQueueRange::all(), (1u << 3) | (1u << 4), 1u), SortingCriteria::CommonOpaque, nullptr,
         {"near light", "other layer", "far light", "transparent"}},
        {FilteringSettings(RenderQueueRange::all(), (1u << 3) | (1u << 4), 1u), SortingCriteria::None, nullptr,
         {"far light", "near light", "other layer", "transparent"}},
    };
    std::size_t index = 0;
    // One pass serves all the cases: it reads index by reference, so each frame draws with the
    // case that the loop has reached.
    AddPass("lights", RenderPassEvent::BeforeRenderingOpaques).execute = [&](ScriptableRenderContext& context,
                                                                            RenderingData& data) {
        const Case& c = cases[index];
        context.DrawRenderers(data.cullResults, DrawingSettings(ShaderTagId("VandrelLight"), c.sorting), c.filter, c.state);
    };
    for (index = 0; index < std::size(cases); ++index) {
        Frame();
        std::vector<std::string> drawn;
        const auto lists = RecordsOf<record::DrawRenderers>();
        const auto draws = RecordsOf<record::Draw>();
        // The pass runs ahead of the built-in ones, so its list is the first and its draws are the
        // first ones recorded. The drawn count keeps the draws of the built-in passes out of the
        // comparison.
        for (std::size_t i = 0; i < static_cast<std::size_t>(lists[0]->drawn); ++i) {
            drawn.push_back(draws[i]->renderer);
            // The tagged pass has a different index in each shader, second in Light and first in
            // Glass, so the expected index is looked up per material.
            EXPECT_EQ(draws[i]->pass, draws[i]->material->shader()->FindPassByTag(ShaderTagId("VandrelLight")));
            // Without a state block the draw must carry a default one, not a leftover from an
            // earlier case.
            EXPECT_EQ(draws[i]->stateOverride, cases[index].state ? *cases[index].state : RenderStateBlock{});
        }
        EXPECT_EQ(drawn, cases[index].drawn) << "case " << index;
    }
}

TEST_F(PipelineTest, TheRenderStepRunsBetweenFrameBeginAndFrameEndHooksEvenAfterAReset) {
    MakeCamera("Main");
    // Removes the registered hooks. The pipeline must still render afterwards, so its step cannot
    // depend on that list.
    RenderHooks::Reset();
    // -1 marks a hook that has not run.
    long atBegin = -1, atRender = -1, atEnd = -1;
    RenderHooks::AddFrameBegin([&] { atBegin = RenderPipeline::lastFrame().frame; });
    RenderHooks::AddRender([&] { atRender = RenderPipeline::lastFrame().frame; });
    RenderHooks::AddFrameEnd([&] { atEnd = RenderPipeline::lastFrame().frame; });
    Frame();
    // The frame-begin hook still sees the previous frame's number, and the frame-end hook sees the
    // new one.
    EXPECT_EQ(atBegin + 1, atEnd);
    // A render hook already sees the new frame, so the pipeline's own step has run before it.
    EXPECT_EQ(atRender, atEnd);
    EXPECT_EQ(RenderPipeline::lastFrame().cameras.size(), 1u);
}

TEST_F(PipelineTest, ACameraRendersWithTheRendererOfItsRendererDataMadeOncePerAsset) {
    // Each feature made from the data enqueues one pass named after its entry.
    static int created;
    // The counter is static, so it keeps its value when the test is repeated in one process and
    // has to be set back.
    created = 0;
    // The factory captures nothing and counts in a static, so it refers to no local of this test
    // if it stays registered afterwards.
    RendererFeatureTypes::Register("Named", [](const RendererFeatureData& entry) {
        auto feature = std::make_unique<PassesFeature>();
        feature->passes.push_back(
            std::make_unique<LambdaPass>(entry.name, RenderPassEvent::BeforeRenderingOpaques, nullptr));
        ++created;
        return feature;
    });
    auto data = [](const char* name) {
        RendererFeatureData entry;
        entry.type = "Named";
        entry.name = name;
        return std::make_shared<RendererData>(name, std::vector<RendererFeatureData>{entry});
    };
    const auto lights = data("Lights");
    const auto masks = data("Masks");
    // Cameras a and d share one asset, and b has none.
    MakeCamera("a", 0)->rendererData = lights;
    MakeCamera("b", 1);
    MakeCamera("c", 2)->rendererData = masks;
    MakeCamera("d", 3)->rendererData = lights;
    EXPECT_EQ(created, 0) << "features are made when a camera first needs them";
    Frame();
    Frame();
    // Three cameras over two frames use two assets, which makes two features and not six.
    EXPECT_EQ(created, 2) << "one renderer per asset, kept from frame to frame";
    const std::vector<std::string> builtIn = {"DrawOpaqueObjects", "DrawTransparentObjects"};
    const auto with = [&](const char* pass) {
        std::vector<std::string> order{pass};
        order.insert(order.end(), builtIn.begin(), builtIn.end());
        return order;
    };
    EXPECT_EQ(PassOrder(0), with("Lights"));
    EXPECT_EQ(PassOrder(1), builtIn) << "no renderer data: the default renderer";
    EXPECT_EQ(PassOrder(2), with("Masks"));
    EXPECT_EQ(PassOrder(3), with("Lights"));
    // A pass the scripts enqueue on the pipeline's renderer between frames runs in the next camera's
    // frame, whichever renderer that camera renders with.
    LambdaPass scripted("Scripted", RenderPassEvent::AfterRenderingTransparents, nullptr);
    // The renderer takes a bare pointer, so the pass must stay alive until the next frame has used
    // it.
    RenderPipeline::renderer().EnqueuePass(&scripted);
    Frame();
    EXPECT_EQ(PassOrder(0), (std::vector<std::string>{"Lights", "DrawOpaqueObjects", "DrawTransparentObjects",
                                                      "Scripted"}));
    // The scripted pass was used up by the first camera and does not appear again for b, even
    // though b renders with the renderer it was enqueued on.
    EXPECT_EQ(PassOrder(1), builtIn);
    Frame();
    // It lasted for one frame: unlike the passes of a feature, it has to be enqueued again to run
    // again.
    EXPECT_EQ(PassOrder(0), with("Lights"));
    // An asset whose bundle was unloaded with its assets no longer renders.
    lights->Destroy();
    Frame();
    EXPECT_EQ(PassOrder(0), builtIn);
    EXPECT_EQ(PassOrder(2), with("Masks"));
}

}  // namespace
}  // namespace rendertest
