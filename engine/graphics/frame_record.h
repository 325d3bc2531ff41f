// FrameRecord: what the pipeline did in one frame, camera by camera, as typed records in execution
// order: resolved targets with their sizes and formats, matrices, draws with copies of their instance
// data and of the property values they executed with. Tests read it; a device replays it; ToText gives
// one line per record for golden files.
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/graphics/camera.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/shader_properties.h"
#include "engine/graphics/texture.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/rect.h"

namespace engine {

// A target as the context resolved it.
struct TargetRef {
    enum class Kind { None, Screen, Texture, Temporary };
    Kind kind = Kind::None;
    // Screen: 0; Texture: the texture's instance id; Temporary: the pool slot (stable across frames).
    int id = 0;
    // Temporary: the property name it was claimed under; Texture: the texture's name.
    std::string name;
    int width = 0;
    int height = 0;
    RenderTextureFormat format = RenderTextureFormat::ARGB32;
    int depthBits = 0;
    int stencilBits = 0;
    FilterMode filter = FilterMode::Bilinear;
    std::shared_ptr<Texture> texture;  // Texture and Temporary: what holds the pixels in a replay

    bool valid() const { return kind != Kind::None; }
    friend bool operator==(const TargetRef& a, const TargetRef& b) { return a.kind == b.kind && a.id == b.id; }
};

namespace record {
struct BeginCamera {
    std::string camera;
    TargetRef target;
    Rect viewport;
    CameraClearFlags clearFlags;
    Color background;
    Matrix4x4 view;
    Matrix4x4 projection;        // the camera's own
    Matrix4x4 deviceProjection;  // in the device's form
    bool projectionFlipped;
};
struct BeginPass {
    std::string pass;
    int event;
    bool nativeRenderPass;
};
struct ClaimTarget {
    int nameId;
    TargetRef target;
};
struct ReleaseTarget {
    int nameId;
    TargetRef target;
};
struct SetTarget {
    TargetRef color;
    TargetRef depth;
};
struct Clear {
    bool color;
    bool depth;
    bool stencil;
    Color value;
    float depthValue;
};
struct Blit {
    TargetRef source;
    TargetRef dest;
    std::shared_ptr<Material> material;  // null: a plain copy
    std::shared_ptr<const PropertyMap> materialProperties;
    int pass;
    std::shared_ptr<const PropertyMap> globals;
};
struct SetGlobal {
    int nameId;
    PropertyValue value;
    TargetRef texture;  // a texture value, resolved
};
struct SetViewProjection {
    Matrix4x4 view;
    Matrix4x4 projection;
};
// One draw of one pass of a sub-mesh: from a command buffer or from a renderer list.
struct Draw {
    std::string renderer;  // the renderer's object, for renderer-list draws
    std::string meshName;
    std::shared_ptr<const MeshData> mesh;
    int subMesh;
    std::shared_ptr<Material> material;
    std::shared_ptr<const PropertyMap> materialProperties;
    int pass;
    int queue;
    Matrix4x4 matrix;
    std::shared_ptr<const PropertyMap> block;
    std::shared_ptr<const PropertyMap> globals;
    RenderStateBlock stateOverride;
};
struct DrawInstanced {
    std::string meshName;
    std::shared_ptr<const MeshData> mesh;
    int subMesh;
    std::shared_ptr<Material> material;
    std::shared_ptr<const PropertyMap> materialProperties;
    int pass;
    int count;
    std::shared_ptr<const std::vector<Matrix4x4>> matrices;
    std::shared_ptr<const PropertyMap> block;
    std::shared_ptr<const PropertyMap> globals;
};
// The start of a renderer-list draw; its draws follow as Draw records.
struct DrawRenderers {
    std::vector<std::string> tags;
    int queueMin;
    int queueMax;
    std::uint32_t layerMask;
    std::uint32_t renderingLayerMask;
    bool excludeMotionVectorObjects;
    std::string sorting;
    RenderStateBlock stateOverride;
    int drawn;
};
struct InvertCulling {
    bool invert;
};
struct BeginSample {
    std::string name;
};
struct EndSample {
    std::string name;
};
}  // namespace record

using Record = std::variant<record::BeginCamera, record::BeginPass, record::ClaimTarget, record::ReleaseTarget,
                            record::SetTarget, record::Clear, record::Blit, record::SetGlobal,
                            record::SetViewProjection, record::Draw, record::DrawInstanced, record::DrawRenderers,
                            record::InvertCulling, record::BeginSample, record::EndSample>;

// A misuse of the pipeline's pools, with the pass that made it.
struct PoolIssue {
    enum class Kind { TargetNotReleased, CommandBufferNotReturned, ReleaseNeverClaimed };
    Kind kind;
    std::string camera;
    std::string pass;
    std::string name;  // the target's property name or the buffer's name
    std::string Message() const;
};

struct CameraRecord {
    std::string camera;
    std::vector<Record> records;
};

struct FrameRecord {
    long frame = 0;
    std::vector<CameraRecord> cameras;
    std::vector<PoolIssue> issues;

    // One record a line; property maps by name, floats with six significant digits.
    std::string ToText() const;
    void Clear() {
        cameras.clear();
        issues.clear();
    }
};

std::string RecordToText(const Record& record);

}  // namespace engine
