/*
 * Records rendering work as a list of command values, and lends out reusable buffers from a pool.
 * Draw and blit arguments are checked while recording, so a bad call throws where it is made and
 * appends nothing. Commands share ownership of meshes and materials and hold their own matrices,
 * so the caller may drop its references afterwards. A pooled buffer goes from Get to Release, and
 * TakeOutstanding lists those still out, each with the holder label that was current when it was
 * taken.
 */
#include "engine/graphics/command_buffer.h"

#include <algorithm>
#include <stdexcept>

namespace engine {
namespace {

// The null checks come first because the range checks read the mesh and the material. Pass −1 is
// accepted besides real indices: a material with 2 passes takes −1, 0 and 1. The caller's name in
// what opens each message.
void CheckDraw(const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& material, int subMesh, int pass,
               const char* what) {
    if (!mesh) throw std::invalid_argument(std::string(what) + " needs a mesh");
    if (!material) throw std::invalid_argument(std::string(what) + " needs a material");
    if (subMesh < 0 || subMesh >= mesh->subMeshCount())
        throw std::invalid_argument(std::string(what) + ": mesh '" + mesh->name() + "' has no sub-mesh " +
                                    std::to_string(subMesh));
    if (pass < -1 || pass >= material->passCount())
        throw std::invalid_argument(std::string(what) + ": material '" + material->name() + "' has no pass " +
                                    std::to_string(pass));
}

// A draw without a property block records a null map.
std::shared_ptr<const PropertyMap> Snapshot(const MaterialPropertyBlock* block) {
    return block ? block->properties().Snapshot() : nullptr;
}

}  // namespace

void CommandBuffer::GetTemporaryRT(int nameId, const RenderTextureDescriptor& descriptor) {
    commands_.emplace_back(command::GetTemporaryRT{nameId, descriptor});
}

void CommandBuffer::GetTemporaryRT(int nameId, int width, int height, int depthBuffer, FilterMode filter,
                                   RenderTextureFormat format) {
    // The descriptor takes the format before the depth buffer, the reverse of this method's own
    // order.
    RenderTextureDescriptor d(width, height, format, depthBuffer);
    d.filterMode = filter;
    GetTemporaryRT(nameId, d);
}

void CommandBuffer::ReleaseTemporaryRT(int nameId) {
    commands_.emplace_back(command::ReleaseTemporaryRT{nameId});
}

void CommandBuffer::SetRenderTarget(RenderTargetIdentifier color) {
    commands_.emplace_back(command::SetRenderTarget{std::move(color), {}});
}

void CommandBuffer::SetRenderTarget(RenderTargetIdentifier color, RenderTargetIdentifier depth) {
    commands_.emplace_back(command::SetRenderTarget{std::move(color), std::move(depth)});
}

void CommandBuffer::ClearRenderTarget(bool clearDepth, bool clearColor, Color backgroundColor, float depth) {
    // The third field separates the two clears: false here, true in ClearRenderTargetAll, which
    // also turns on both depth and color.
    commands_.emplace_back(command::ClearRenderTarget{clearDepth, clearColor, false, backgroundColor, depth});
}

void CommandBuffer::ClearRenderTargetAll(Color backgroundColor, float depth) {
    commands_.emplace_back(command::ClearRenderTarget{true, true, true, backgroundColor, depth});
}

void CommandBuffer::Blit(RenderTargetIdentifier source, RenderTargetIdentifier dest) {
    commands_.emplace_back(command::Blit{std::move(source), std::move(dest), nullptr, -1});
}

void CommandBuffer::Blit(RenderTargetIdentifier source, RenderTargetIdentifier dest,
                         std::shared_ptr<Material> material, int pass) {
    // The pass is checked only against a material; with a null material the call is recorded with
    // whatever pass was given.
    if (material && (pass < -1 || pass >= material->passCount()))
        throw std::invalid_argument("Blit: material '" + material->name() + "' has no pass " + std::to_string(pass));
    commands_.emplace_back(command::Blit{std::move(source), std::move(dest), std::move(material), pass});
}

// The SetGlobal methods all append the same command type; its value member takes on the type that
// is passed.
void CommandBuffer::SetGlobalFloat(int nameId, float value) {
    commands_.emplace_back(command::SetGlobal{nameId, value});
}
void CommandBuffer::SetGlobalVector(int nameId, Vector4 value) {
    commands_.emplace_back(command::SetGlobal{nameId, value});
}
void CommandBuffer::SetGlobalMatrix(int nameId, const Matrix4x4& value) {
    commands_.emplace_back(command::SetGlobal{nameId, value});
}
void CommandBuffer::SetGlobalTexture(int nameId, RenderTargetIdentifier value) {
    commands_.emplace_back(command::SetGlobal{nameId, std::move(value)});
}
void CommandBuffer::SetGlobalFloatArray(int nameId, std::vector<float> values) {
    commands_.emplace_back(command::SetGlobal{nameId, std::move(values)});
}

void CommandBuffer::SetViewProjectionMatrices(const Matrix4x4& view, const Matrix4x4& projection) {
    commands_.emplace_back(command::SetViewProjection{view, projection});
}

void CommandBuffer::DrawMesh(std::shared_ptr<Mesh> mesh, const Matrix4x4& matrix, std::shared_ptr<Material> material,
                             int subMesh, int shaderPass, const MaterialPropertyBlock* properties) {
    // Must precede the moves below, which leave mesh and material empty.
    CheckDraw(mesh, material, subMesh, shaderPass, "DrawMesh");
    commands_.emplace_back(
        command::DrawMesh{std::move(mesh), matrix, std::move(material), subMesh, shaderPass, Snapshot(properties)});
}

void CommandBuffer::DrawMeshInstanced(std::shared_ptr<Mesh> mesh, int subMesh, std::shared_ptr<Material> material,
                                      int shaderPass, std::span<const Matrix4x4> matrices, int count,
                                      const MaterialPropertyBlock* properties) {
    CheckDraw(mesh, material, subMesh, shaderPass, "DrawMeshInstanced");
    // The negative test comes before the cast, which would turn −1 into a huge size. With 10
    // matrices a count of 4 records the first 4, and 0 is accepted and records an empty list.
    if (count < 0 || count > kMaxInstances || static_cast<std::size_t>(count) > matrices.size())
        throw std::invalid_argument("DrawMeshInstanced: " + std::to_string(count) + " instances of " +
                                    std::to_string(matrices.size()) + " matrices (at most " +
                                    std::to_string(kMaxInstances) + ")");
    if (!material->enableInstancing())
        throw std::invalid_argument("DrawMeshInstanced: material '" + material->name() +
                                    "' does not enable instancing");
    // The span does not own its matrices, so they are copied here. Holding them in a shared
    // constant vector means a copied command does not copy them again.
    auto copy = std::make_shared<const std::vector<Matrix4x4>>(matrices.begin(), matrices.begin() + count);
    commands_.emplace_back(command::DrawMeshInstanced{std::move(mesh), subMesh, std::move(material), shaderPass,
                                                      std::move(copy), Snapshot(properties)});
}

void CommandBuffer::SetInvertCulling(bool invert) {
    commands_.emplace_back(command::SetInvertCulling{invert});
}
void CommandBuffer::BeginSample(std::string name) {
    commands_.emplace_back(command::BeginSample{std::move(name)});
}
void CommandBuffer::EndSample(std::string name) {
    commands_.emplace_back(command::EndSample{std::move(name)});
}

namespace {
// Each slot owns one buffer for the life of the pool, lent out or free. The outer holder is the
// current label, which Get copies into the slot it lends.
struct PoolState {
    struct Slot {
        // Held by pointer so that the buffer's address survives growth of the slots vector;
        // callers keep the raw pointer.
        std::unique_ptr<CommandBuffer> buffer;
        bool taken = false;
        // Whether TakeOutstanding has already listed the current loan.
        bool reported = false;
        std::string holder;
    };
    std::vector<Slot> slots;
    std::string holder;
};
PoolState& Pool() {
    static PoolState pool;
    return pool;
}
}  // namespace

// Reuses the first free slot and adds one only when all are taken, so the pool grows to the
// largest number of buffers held at once. The pool keeps ownership; the caller hands the buffer
// back with Release.
CommandBuffer* CommandBufferPool::Get(std::string name) {
    auto& pool = Pool();
    auto it = std::find_if(pool.slots.begin(), pool.slots.end(), [](const auto& s) { return !s.taken; });
    if (it == pool.slots.end()) {
        pool.slots.push_back({std::make_unique<CommandBuffer>(), false, false, {}});
        // push_back may move the slots, so the iterator is taken anew.
        it = pool.slots.end() - 1;
    }
    it->taken = true;
    it->reported = false;
    it->holder = pool.holder;
    // Cleared here as well as in Release, since a former holder may have recorded through its old
    // pointer in between.
    it->buffer->Clear();
    it->buffer->SetName(std::move(name));
    return it->buffer.get();
}

// A null pointer, a buffer from elsewhere or one already released matches no taken slot and is
// ignored.
void CommandBufferPool::Release(CommandBuffer* buffer) {
    for (auto& s : Pool().slots) {
        if (s.buffer.get() == buffer && s.taken) {
            s.taken = false;
            s.buffer->Clear();
            return;
        }
    }
}

// Reports each loan once: a second call in a row returns nothing unless another buffer was taken
// meanwhile. Listed buffers stay taken and can still be released.
std::vector<CommandBufferPool::Outstanding> CommandBufferPool::TakeOutstanding() {
    std::vector<Outstanding> out;
    for (auto& s : Pool().slots) {
        if (s.taken && !s.reported) {
            s.reported = true;
            out.push_back({s.buffer.get(), s.holder});
        }
    }
    return out;
}

// Applies to later Get calls; buffers already out keep the label they were taken under.
void CommandBufferPool::SetHolder(std::string holder) {
    Pool().holder = std::move(holder);
}

int CommandBufferPool::pooledCount() {
    // Counts taken and free slots alike.
    return static_cast<int>(Pool().slots.size());
}

void CommandBufferPool::Reset() {
    // Destroys every buffer, including those still taken, so pointers from earlier Get calls must
    // not be used afterwards. The holder label is dropped too.
    Pool() = PoolState();
}

}  // namespace engine
