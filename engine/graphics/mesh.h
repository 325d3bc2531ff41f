// Mesh: geometry built at run time or loaded from a bundle: vertices, normals, texture coordinates and
// triangles in one or more sub-meshes, with its bounds.
//
// UploadMeshData hands the geometry to the graphics device as one snapshot, which replays read; with
// markNoLongerReadable the CPU arrays are dropped (moved into the snapshot, not copied), after which
// the mesh can still be drawn but no longer read or changed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/asset_bundle.h"
#include "engine/math/bounds.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {

// What the device holds of a mesh.
struct MeshData {
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;  // empty or one per vertex
    std::vector<Vector2> uv;       // empty or one per vertex
    std::vector<std::vector<std::int32_t>> subMeshes;
    Bounds bounds;
};

class Mesh : public Asset {
  public:
    // The most vertices a mesh may have (32-bit indices).
    static constexpr std::size_t kMaxVertices = std::size_t{1} << 24;
    // The most indices a mesh entry of a bundle may hold, over all its sub-meshes.
    static constexpr std::size_t kMaxIndices = 3 * kMaxVertices;
    static constexpr int kMaxSubMeshes = 256;

    explicit Mesh(std::string name = {});
    // A readable mesh holding `data` (a bundle entry), its bounds recalculated. Throws
    // std::invalid_argument for data ValidateMeshData refuses.
    Mesh(std::string name, MeshData data);

    int instanceId() const { return instanceId_; }
    bool isReadable() const { return readable_; }

    // Setters throw std::logic_error on a mesh that is no longer readable and std::invalid_argument
    // for data that does not fit the mesh (indices out of range, counts that differ from the vertices').
    void SetVertices(std::vector<Vector3> vertices);
    void SetNormals(std::vector<Vector3> normals);
    void SetUVs(std::vector<Vector2> uv);
    // Sets the number of sub-meshes; new ones start empty, extra ones are dropped.
    void SetSubMeshCount(int count);
    // The triangles (three indices each) of a sub-mesh; the bounds are recalculated unless told not to.
    void SetTriangles(std::vector<std::int32_t> triangles, int subMesh = 0, bool calculateBounds = true);
    void RecalculateBounds();
    void Clear();

    const std::vector<Vector3>& vertices() const { return data_.vertices; }
    const std::vector<Vector3>& normals() const { return data_.normals; }
    const std::vector<Vector2>& uv() const { return data_.uv; }
    // The triangles of a sub-mesh; throws std::out_of_range for one the mesh lacks.
    const std::vector<std::int32_t>& GetTriangles(int subMesh) const;
    int subMeshCount() const;
    int vertexCount() const;
    const Bounds& bounds() const { return uploaded_ && !readable_ ? uploaded_->bounds : data_.bounds; }

    void UploadMeshData(bool markNoLongerReadable);
    int uploadCount() const { return uploadCount_; }
    // Grows with every change of the geometry, so holders of derived values know when to refresh them.
    std::uint64_t version() const { return version_; }
    // The geometry as of the last upload (null before the first).
    std::shared_ptr<const MeshData> uploadedData() const { return uploaded_; }
    // What a draw uses: the uploaded geometry, or for a readable mesh changed since (or never uploaded)
    // a snapshot of the CPU arrays, taken once per change.
    std::shared_ptr<const MeshData> drawData() const;

  protected:
    void ReleaseContent() override;

  private:
    void RequireReadable() const;

    MeshData data_;
    std::shared_ptr<const MeshData> uploaded_;
    std::uint64_t uploadedVersion_ = 0;
    mutable std::shared_ptr<const MeshData> snapshot_;
    mutable std::uint64_t snapshotVersion_ = 0;
    bool readable_ = true;
    int uploadCount_ = 0;
    std::uint64_t version_ = 1;
    int instanceId_;
};

// Checks a mesh description (bundle entries): every index within the vertices, whole triangles, and
// normals and texture coordinates either absent or one per vertex. Throws std::invalid_argument.
void ValidateMeshData(const MeshData& data);

}  // namespace engine
