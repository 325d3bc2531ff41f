// A mesh in GL buffers: positions, normals and texture coordinates in one vertex buffer, 32-bit
// triangle indices in another, and the index ranges of its sub-meshes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace engine::gles {

struct GlSubMesh {
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
};

struct GlMeshData {
    std::span<const float> positions;  // 3 a vertex
    std::span<const float> normals;    // 3 a vertex, or empty
    std::span<const float> uvs;        // 2 a vertex, or empty
    std::span<const std::uint32_t> indices;
    std::vector<GlSubMesh> subMeshes;  // empty: one sub-mesh of every index
};

class GlMesh {
  public:
    // Throws GlesError when an index is out of range or an attribute has the wrong length.
    explicit GlMesh(const GlMeshData& data);
    ~GlMesh();
    GlMesh(const GlMesh&) = delete;
    GlMesh& operator=(const GlMesh&) = delete;

    void Upload(const GlMeshData& data);

    // Binds its vertex array; the instance attributes stay as the caller sets them.
    void Bind() const;
    // Draws sub-mesh i (clamped to the last) `instances` times.
    void Draw(size_t subMesh, int instances) const;
    size_t subMeshCount() const { return subMeshes_.size(); }

  private:
    unsigned vertexArray_ = 0;
    unsigned vertices_ = 0;
    unsigned indices_ = 0;
    std::vector<GlSubMesh> subMeshes_;
};

}  // namespace engine::gles
