// The render layer's resources in the replay's form (textures, meshes, shaders, pass state, render
// texture descriptors), and read-back into a Texture2D.
//
// ResourceTranslator keeps each conversion while the resource's upload counter stays put, so a frame
// that draws the same meshes again costs no copy.
#pragma once

#include <memory>
#include <unordered_map>
#include <utility>

#include "engine/graphics/gles/gles_replayer.h"
#include "engine/graphics/gles/replay_frame.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/shader.h"
#include "engine/graphics/texture.h"

namespace engine::gles {

// The descriptor of a render texture, with the pipeline's Default colour format resolved and Depth
// (a depth-only target) as no colour.
TargetDescriptor DescriptorOf(const RenderTextureDescriptor& descriptor);

// The fixed-function state a pass declares, with an override's stencil when the override says so.
DrawState DrawStateOf(const PassState& pass, const RenderStateBlock* override = nullptr);

class ResourceTranslator {
  public:
    // What the device holds of a texture (its pixels as of the last Apply; none before it).
    std::shared_ptr<const ReplayTexture> Texture(const Texture2D& texture);
    // What the device holds of a mesh (as of its last upload), under the mesh's own id. Throws
    // GlesError for a negative index.
    std::shared_ptr<const ReplayMesh> Mesh(int id, const std::shared_ptr<const MeshData>& data);
    std::shared_ptr<const ReplayMesh> Mesh(const engine::Mesh& mesh) {
        return Mesh(mesh.instanceId(), mesh.uploadedData());
    }
    std::shared_ptr<const ReplayShader> Shader(const engine::Shader& shader);
    // Lets go of a mesh's or a texture's translation (and with it the texture's pixels).
    void ForgetMesh(int id) { meshes_.erase(id); }
    void ForgetTexture(int id) { textures_.erase(id); }
    // Textures whose pixels are held now.
    size_t texturesHeld() const { return textures_.size(); }

  private:
    // Each keeps the snapshot it was made from: a new snapshot is a new upload.
    std::unordered_map<
        int, std::pair<std::shared_ptr<const std::vector<std::uint8_t>>, std::shared_ptr<ReplayTexture>>>
        textures_;
    std::unordered_map<int, std::pair<std::shared_ptr<const MeshData>, std::shared_ptr<ReplayMesh>>> meshes_;
    std::unordered_map<int, std::shared_ptr<ReplayShader>> shaders_;
};

// The pixels of a target the replayer holds as an RGBA32 Texture2D (row 0 the bottom row, as
// Texture2D keeps them), applied so a replay can sample it.
std::shared_ptr<Texture2D> ReadPixels(GlesReplayer& replayer, const TargetRef& target, std::string name = {});

}  // namespace engine::gles
