// CommandBuffer: a list of rendering commands that a pass records and the render context executes;
// and CommandBufferPool, where passes take their buffers and give them back within the camera's frame.
//
// Recording copies what a command needs (matrices, instance arrays, property blocks) at the call, so a
// pass may reuse its arrays at once. Nothing happens until the context executes the buffer; executing
// does not clear it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/render_target.h"
#include "engine/graphics/texture.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"

namespace engine {

namespace command {
struct GetTemporaryRT {
    int nameId;
    RenderTextureDescriptor descriptor;
};
struct ReleaseTemporaryRT {
    int nameId;
};
struct SetRenderTarget {
    RenderTargetIdentifier color;
    RenderTargetIdentifier depth;  // none: the colour target's own depth
};
struct ClearRenderTarget {
    bool clearDepth;
    bool clearColor;
    bool clearStencil;
    Color color;
    float depth;
};
struct Blit {
    RenderTargetIdentifier source;
    RenderTargetIdentifier dest;
    std::shared_ptr<Material> material;  // null: a plain copy
    int pass;                            // -1: every pass
};
struct SetGlobal {
    int nameId;
    PropertyValue value;
};
struct SetViewProjection {
    Matrix4x4 view;
    Matrix4x4 projection;
};
struct DrawMesh {
    std::shared_ptr<Mesh> mesh;
    Matrix4x4 matrix;
    std::shared_ptr<Material> material;
    int subMesh;
    int pass;  // -1: every pass
    std::shared_ptr<const PropertyMap> properties;
};
struct DrawMeshInstanced {
    std::shared_ptr<Mesh> mesh;
    int subMesh;
    std::shared_ptr<Material> material;
    int pass;
    std::shared_ptr<const std::vector<Matrix4x4>> matrices;  // exactly the drawn instances
    std::shared_ptr<const PropertyMap> properties;
};
struct SetInvertCulling {
    bool invert;
};
struct BeginSample {
    std::string name;
};
struct EndSample {
    std::string name;
};
}  // namespace command

using Command = std::variant<command::GetTemporaryRT, command::ReleaseTemporaryRT, command::SetRenderTarget,
                             command::ClearRenderTarget, command::Blit, command::SetGlobal,
                             command::SetViewProjection, command::DrawMesh, command::DrawMeshInstanced,
                             command::SetInvertCulling, command::BeginSample, command::EndSample>;

class CommandBuffer {
  public:
    // The most instances one instanced draw may carry.
    static constexpr int kMaxInstances = 1023;

    explicit CommandBuffer(std::string name = {}) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::vector<Command>& commands() const { return commands_; }
    int sizeInBytes() const { return static_cast<int>(commands_.size() * sizeof(Command)); }
    void Clear() { commands_.clear(); }

    // Temporary targets, claimed from and returned to the pipeline's pool by property id.
    void GetTemporaryRT(int nameId, const RenderTextureDescriptor& descriptor);
    void GetTemporaryRT(int nameId, int width, int height, int depthBuffer = 0,
                        FilterMode filter = FilterMode::Point,
                        RenderTextureFormat format = RenderTextureFormat::Default);
    void ReleaseTemporaryRT(int nameId);

    void SetRenderTarget(RenderTargetIdentifier color);
    void SetRenderTarget(RenderTargetIdentifier color, RenderTargetIdentifier depth);
    void ClearRenderTarget(bool clearDepth, bool clearColor, Color backgroundColor, float depth = 1.0f);
    // Colour, depth and stencil at once.
    void ClearRenderTargetAll(Color backgroundColor, float depth = 1.0f);

    // A copy of source into dest; through every pass of the material, or only the given pass.
    void Blit(RenderTargetIdentifier source, RenderTargetIdentifier dest);
    void Blit(RenderTargetIdentifier source, RenderTargetIdentifier dest, std::shared_ptr<Material> material,
              int pass = -1);

    void SetGlobalFloat(int nameId, float value);
    void SetGlobalVector(int nameId, Vector4 value);
    void SetGlobalColor(int nameId, Color value) { SetGlobalVector(nameId, value.ToVector4()); }
    void SetGlobalMatrix(int nameId, const Matrix4x4& value);
    void SetGlobalTexture(int nameId, RenderTargetIdentifier value);
    void SetGlobalFloatArray(int nameId, std::vector<float> values);
    void SetGlobalFloat(std::string_view name, float value) { SetGlobalFloat(PropertyToID(name), value); }
    void SetGlobalVector(std::string_view name, Vector4 value) { SetGlobalVector(PropertyToID(name), value); }
    void SetGlobalMatrix(std::string_view name, const Matrix4x4& value) { SetGlobalMatrix(PropertyToID(name), value); }
    void SetGlobalTexture(std::string_view name, RenderTargetIdentifier value) {
        SetGlobalTexture(PropertyToID(name), std::move(value));
    }

    // The view and projection of the following draws (the projection in the device's form).
    void SetViewProjectionMatrices(const Matrix4x4& view, const Matrix4x4& projection);

    // One draw of a sub-mesh; pass -1 draws every pass of the material. Throws std::invalid_argument
    // for a missing mesh or material, or a sub-mesh or pass the mesh or material lacks.
    void DrawMesh(std::shared_ptr<Mesh> mesh, const Matrix4x4& matrix, std::shared_ptr<Material> material,
                  int subMesh = 0, int shaderPass = -1, const MaterialPropertyBlock* properties = nullptr);
    // count instances of the first count matrices, with the block's per-instance arrays. Throws
    // std::invalid_argument as DrawMesh does, for a count above kMaxInstances or above the matrices
    // given, and for a material that does not enable instancing.
    void DrawMeshInstanced(std::shared_ptr<Mesh> mesh, int subMesh, std::shared_ptr<Material> material,
                           int shaderPass, std::span<const Matrix4x4> matrices, int count,
                           const MaterialPropertyBlock* properties = nullptr);

    // Culls front faces instead of back faces while on (mirrored views).
    void SetInvertCulling(bool invert);
    void BeginSample(std::string name);
    void EndSample(std::string name);

  private:
    std::string name_;
    std::vector<Command> commands_;
};

// The pool of command buffers. Each buffer taken is noted with the pass that took it, so one not
// returned within its camera's frame can be reported.
class CommandBufferPool {
  public:
    static CommandBuffer* Get(std::string name = {});
    // Returns a buffer taken with Get (cleared); anything else is ignored.
    static void Release(CommandBuffer* buffer);

    struct Outstanding {
        CommandBuffer* buffer;
        std::string holder;  // the pass that took it
    };
    // Buffers taken and not returned since the last call (each reported once).
    static std::vector<Outstanding> TakeOutstanding();
    // The pass name noted with the buffers taken from now on.
    static void SetHolder(std::string holder);
    static int pooledCount();
    static void Reset();
};

}  // namespace engine
