// ScriptableRenderContext: executes command buffers and renderer-list draws for one camera, in one
// ordered stream, into the camera's frame record; owns the camera frame's temporary targets.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/command_buffer.h"
#include "engine/graphics/culling.h"
#include "engine/graphics/frame_record.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/shader.h"
#include "engine/graphics/shader_ids.h"

namespace engine {

class Camera;
class MeshRenderer;

struct RenderQueueRange {
    int lowerBound = 0;
    int upperBound = RenderQueue::kMax;
    static RenderQueueRange all() { return {0, RenderQueue::kMax}; }
    static RenderQueueRange opaque() { return {0, RenderQueue::kGeometryLast}; }
    static RenderQueueRange transparent() { return {RenderQueue::kGeometryLast + 1, RenderQueue::kMax}; }
};

struct FilteringSettings {
    RenderQueueRange renderQueueRange = RenderQueueRange::all();
    std::uint32_t layerMask = 0xFFFFFFFFu;
    std::uint32_t renderingLayerMask = 0xFFFFFFFFu;
    bool excludeMotionVectorObjects = false;
    FilteringSettings() = default;
    FilteringSettings(RenderQueueRange range, std::uint32_t layers = 0xFFFFFFFFu,
                      std::uint32_t renderingLayers = 0xFFFFFFFFu, bool excludeMotionVectors = false)
        : renderQueueRange(range),
          layerMask(layers),
          renderingLayerMask(renderingLayers),
          excludeMotionVectorObjects(excludeMotionVectors) {}
};

enum class SortingCriteria {
    // The order of the culling results.
    None,
    // By queue, then front to back by distance quantised to whole units.
    QuantizedFrontToBack,
    // By queue, then front to back.
    CommonOpaque,
    // By queue, then back to front.
    CommonTransparent,
};
const char* SortingCriteriaName(SortingCriteria sorting);

struct DrawingSettings {
    // The pass tags drawn, in order of preference: an object is drawn with the first pass whose tag
    // matches the earliest listed tag it has.
    std::vector<ShaderTagId> shaderTags;
    SortingCriteria sorting = SortingCriteria::CommonOpaque;
    DrawingSettings() = default;
    DrawingSettings(ShaderTagId tag, SortingCriteria s) : shaderTags{tag}, sorting(s) {}
    DrawingSettings(std::vector<ShaderTagId> tags, SortingCriteria s) : shaderTags(std::move(tags)), sorting(s) {}
};

// The pool of temporary targets: descriptors are matched to free textures, so a target claimed every
// frame is the same texture every frame. A texture no claim has matched for a few frames is dropped and
// its slot made over to the next descriptor that finds no match, so the pool does not grow with sizes
// that come and go (a resized window).
class TemporaryTargetPool {
  public:
    static constexpr long kIdleFrames = 3;

    struct Slot {
        std::shared_ptr<RenderTexture> texture;  // null: an empty slot
        RenderTextureDescriptor descriptor;
        bool inUse = false;
        long lastUsed = 0;
    };
    // The slot index.
    int Claim(const RenderTextureDescriptor& descriptor, int nameId);
    void Return(int slot);
    // Called once a frame: drops the textures idle for more than kIdleFrames frames.
    void EndFrame();
    const Slot& slot(int index) const { return slots_.at(static_cast<std::size_t>(index)); }
    int inUseCount() const;
    int size() const { return static_cast<int>(slots_.size()); }
    void Clear() { slots_.clear(); }

  private:
    std::vector<Slot> slots_;
    long frame_ = 0;
};

// What renderer-list draws work in, kept from list to list and frame to frame so that a frame of lists
// the size of the last allocates nothing.
class RendererListScratch {
  private:
    friend class ScriptableRenderContext;
    // A draw to make: the sub-mesh of a visible renderer, with what the draw reads of it that lies apart
    // from the renderer (its object's name, its material), its material's queue and the pass drawn.
    struct Candidate {
        const MeshRenderer* renderer;
        const std::string* name;  // null: a renderer without an object
        const std::shared_ptr<Material>* material;
        int subMesh;
        int queue;
        int pass;
    };
    // The sort key of a candidate: queue, then the distance as the sorting asks; a stable sort of the
    // keys keeps the visible list's order among equals.
    struct Keyed {
        std::uint64_t key;
        std::uint32_t index;
    };
    // Sorts keys stably, with sorting and counts as its working space.
    void SortKeys();
    std::vector<Candidate> candidates;
    std::vector<Keyed> keys;
    std::vector<Keyed> sorting;
    std::vector<std::uint32_t> counts;
};

class ScriptableRenderContext {
  public:
    ScriptableRenderContext(TemporaryTargetPool& pool, CameraRecord& record, std::vector<PoolIssue>& issues,
                            RendererListScratch& scratch);

    // Starts the camera's frame: binds its target and records its matrices.
    void BeginCamera(Camera& camera);
    // Returns every temporary target still held (each reported) and checks the command-buffer pool.
    void EndCamera();

    // The pass the following work belongs to (for reports).
    void SetCurrentPass(std::string name) { currentPass_ = std::move(name); }
    const std::string& currentPass() const { return currentPass_; }

    void ExecuteCommandBuffer(const CommandBuffer& buffer);
    void DrawRenderers(const CullingResults& cullingResults, const DrawingSettings& drawingSettings,
                       const FilteringSettings& filteringSettings, const RenderStateBlock* stateBlock = nullptr);
    // Work is executed as it is handed over; Submit marks the end of a camera's work and does nothing else.
    void Submit() {}

    // Appends a record of the pipeline's own (pass starts, camera and pass target binds and clears).
    template <class R>
    void Append(R&& record) {
        record_.records.emplace_back(std::forward<R>(record));
    }
    // The target that an identifier names right now.
    TargetRef Resolve(const RenderTargetIdentifier& id) const;
    const TargetRef& cameraTarget() const { return cameraTarget_; }
    const TargetRef& currentTarget() const { return currentColor_; }
    void BindTarget(const RenderTargetIdentifier& color, const RenderTargetIdentifier& depth);
    void BindTarget(const TargetRef& color, const TargetRef& depth);

    const Matrix4x4& view() const { return view_; }
    const Matrix4x4& projection() const { return projection_; }
    bool invertCulling() const { return invertCulling_; }

  private:
    // A claim of the camera's frame. An id claimed again while held is held once more, on its own
    // slot: passes of one frame may share a target name, each with its own target. The id names its
    // newest claim, and each release gives back the newest.
    struct Held {
        int nameId;
        int slot;
        std::string claimant;
    };
    void Claim(int nameId, const RenderTextureDescriptor& descriptor);
    void Release(int nameId);
    // The claim an identifier names: its bound slot while that is still held under its id, else the
    // id's newest claim; null when the id is not held.
    const Held* Find(const RenderTargetIdentifier& id) const;
    void Issue(PoolIssue::Kind kind, std::string name, std::string pass);
    TargetRef SlotRef(int slot, int nameId) const;

    TemporaryTargetPool& pool_;
    CameraRecord& record_;
    std::vector<PoolIssue>& issues_;
    std::string cameraName_;
    std::string currentPass_;
    TargetRef cameraTarget_;
    TargetRef currentColor_;
    TargetRef currentDepth_;
    std::vector<Held> held_;  // in claim order
    Matrix4x4 view_ = Matrix4x4::identity();
    Matrix4x4 projection_ = Matrix4x4::identity();
    bool invertCulling_ = false;
    RendererListScratch& scratch_;
};

}  // namespace engine
