/*
 * Runs the render step over process-wide state: Render gathers the enabled cameras, sorts them by
 * depth, then for each one culls, opens a context on its record and calls a renderer. That is the
 * default renderer or one cached per renderer-data asset. The target pool, draw scratch and
 * rendering data are shared, so cameras render strictly one after another.
 */
#include "engine/graphics/render_pipeline.h"

#include <algorithm>

#include "engine/graphics/camera.h"
#include "engine/graphics/culling.h"
#include "engine/graphics/graphics_device.h"
#include "engine/graphics/mesh_renderer.h"

namespace engine {
namespace {
// A renderer made for one renderer-data asset; it goes when the asset does.
struct DataRenderer {
    std::weak_ptr<const RendererData> data;
    std::unique_ptr<ScriptableRenderer> renderer;
};

struct State {
    std::shared_ptr<ScriptableRenderer> renderer;
    std::vector<DataRenderer> dataRenderers;
    FrameRecord record;
    TemporaryTargetPool pool;
    RendererListScratch scratch;
    RenderingData data;
    std::vector<Camera*> cameras;
};
State& S() {
    static State state;
    return state;
}

// The renderer of the camera's renderer data, made when a camera first needs it; fallback without.
ScriptableRenderer& RendererOf(const Camera& camera, ScriptableRenderer& fallback) {
    const auto& data = camera.rendererData;
    if (!data || data->destroyed()) return fallback;
    auto& renderers = S().dataRenderers;
    // An expired entry locks to null and so cannot match data, which is not null here.
    for (auto& entry : renderers)
        if (entry.data.lock() == data) return *entry.renderer;
    // The renderer sits behind a pointer, so references handed out earlier survive growth of the
    // vector.
    renderers.push_back({data, std::make_unique<ScriptableRenderer>(*data)});
    return *renderers.back().renderer;
}
}  // namespace

ScriptableRenderer& RenderPipeline::renderer() {
    return *sharedRenderer();
}

std::shared_ptr<ScriptableRenderer> RenderPipeline::sharedRenderer() {
    if (!S().renderer) S().renderer = std::make_shared<ScriptableRenderer>();
    return S().renderer;
}

RenderingData& RenderPipeline::renderingData() {
    return S().data;
}

void RenderPipeline::SetRenderer(std::unique_ptr<ScriptableRenderer> renderer) {
    // Null brings back the built-in passes alone: sharedRenderer makes a new renderer at the next
    // request.
    S().renderer = std::move(renderer);
}

void RenderPipeline::SetRendererData(const RendererData& data) {
    S().renderer = std::make_shared<ScriptableRenderer>(data);
}

const FrameRecord& RenderPipeline::lastFrame() {
    return S().record;
}

TemporaryTargetPool& RenderPipeline::targetPool() {
    return S().pool;
}

void RenderPipeline::Render() {
    State& s = S();
    ++s.record.frame;
    s.record.issues.clear();
    s.cameras.clear();
    for (Camera* c : Camera::allCameras()) {
        if (c->isActiveAndEnabled()) s.cameras.push_back(c);
    }
    // Cameras A, B, C with depths 1, 0, 1 render as B, A, C.
    std::stable_sort(s.cameras.begin(), s.cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    if (!s.cameras.empty()) MeshRenderer::UpdateAll();
    // Camera records keep their storage from frame to frame.
    s.record.cameras.resize(s.cameras.size());
    // If a feature or pass calls SetRenderer while it runs, this reference keeps the running
    // renderer from being destroyed under it.
    const std::shared_ptr<ScriptableRenderer> held = sharedRenderer();  // kept through the step
    std::erase_if(s.dataRenderers, [](const DataRenderer& entry) {
        const auto data = entry.data.lock();
        return !data || data->destroyed();
    });
    for (std::size_t i = 0; i < s.cameras.size(); ++i) {
        Camera& camera = *s.cameras[i];
        CameraRecord& record = s.record.cameras[i];
        record.records.clear();
        RenderingData& data = s.data;
        Cull(camera, data.cullResults);
        data.cameraData.camera = &camera;
        RenderTextureDescriptor descriptor = camera.targetTexture()
                                                 ? camera.targetTexture()->descriptor()
                                                 : RenderTextureDescriptor(camera.pixelWidth(), camera.pixelHeight(),
                                                                           RenderTextureFormat::ARGB32, 24);
        data.cameraData.cameraTargetDescriptor = descriptor;
        // A new context per camera starts with no held targets; the shared pool lets it reuse
        // textures the previous camera returned.
        ScriptableRenderContext context(s.pool, record, s.record.issues, s.scratch);
        context.BeginCamera(camera);
        ScriptableRenderer& renderer = RendererOf(camera, *held);
        // Passes waiting on the default renderer go to whichever renderer draws this camera. The
        // source is emptied, so a second camera does not run them again.
        renderer.TakePendingPasses(*held);
        renderer.RenderCamera(context, data);
        context.EndCamera();
    }
    // Without a camera to take them, waiting passes would stay queued into a later frame, when a
    // pass enqueued by raw pointer may be gone.
    held->DropPendingPasses();
    for (auto& entry : s.dataRenderers) entry.renderer->DropPendingPasses();
    s.pool.EndFrame();
}

void RenderPipeline::Reset() {
    State& s = S();
    s.renderer.reset();
    s.dataRenderers.clear();
    s.record = FrameRecord();
    s.pool.Clear();
    s.scratch = RendererListScratch();
    s.cameras.clear();
    s.data = RenderingData();
    CommandBufferPool::Reset();
}

// The camera is null before the first camera is rendered and again after Reset; these accessors
// need it set.
Matrix4x4 CameraData::GetViewMatrix() const {
    return camera->worldToCameraMatrix();
}
Matrix4x4 CameraData::GetProjectionMatrix() const {
    return camera->projectionMatrix();
}
Matrix4x4 CameraData::GetGPUProjectionMatrix() const {
    return camera->deviceProjectionMatrix();
}
bool CameraData::IsCameraProjectionMatrixFlipped() const {
    return camera->projectionFlipped();
}

}  // namespace engine
