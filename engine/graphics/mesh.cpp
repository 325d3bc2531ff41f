#include "engine/graphics/mesh.h"

#include <limits>
#include <stdexcept>

#include "engine/graphics/texture.h"

namespace engine {

namespace {

// Throws unless the indices make whole triangles over vertexCount vertices; `subMesh` names them.
void ValidateTriangles(const std::vector<std::int32_t>& triangles, std::size_t subMesh,
                       std::size_t vertexCount) {
    auto which = [&] { return "sub-mesh " + std::to_string(subMesh); };
    if (triangles.size() % 3 != 0)
        throw std::invalid_argument(which() + " has an index count that is not whole triangles");
    for (const std::int32_t index : triangles) {
        if (index < 0 || static_cast<std::size_t>(index) >= vertexCount)
            throw std::invalid_argument(which() + " has the index " + std::to_string(index) +
                                        ", out of range for " + std::to_string(vertexCount) + " vertices");
    }
}

}  // namespace

void ValidateMeshData(const MeshData& data) {
    const std::size_t n = data.vertices.size();
    if (n > Mesh::kMaxVertices) throw std::invalid_argument("mesh has more than the allowed vertices");
    if (!data.normals.empty() && data.normals.size() != n)
        throw std::invalid_argument("mesh has " + std::to_string(data.normals.size()) + " normals for " +
                                    std::to_string(n) + " vertices");
    if (!data.uv.empty() && data.uv.size() != n)
        throw std::invalid_argument("mesh has " + std::to_string(data.uv.size()) +
                                    " texture coordinates for " + std::to_string(n) + " vertices");
    if (data.subMeshes.size() > static_cast<std::size_t>(Mesh::kMaxSubMeshes))
        throw std::invalid_argument("mesh has too many sub-meshes");
    for (std::size_t s = 0; s < data.subMeshes.size(); ++s) ValidateTriangles(data.subMeshes[s], s, n);
}

Mesh::Mesh(std::string name) : Asset(std::move(name), AssetType::Mesh), instanceId_(NextGraphicsInstanceId()) {
    data_.subMeshes.resize(1);
}

namespace {
MeshData Validated(MeshData data) {
    ValidateMeshData(data);
    if (data.subMeshes.empty()) data.subMeshes.resize(1);
    return data;
}
}  // namespace

// The data is checked before the mesh takes an instance id.
Mesh::Mesh(std::string name, MeshData data)
    : Asset(std::move(name), AssetType::Mesh),
      data_(Validated(std::move(data))),
      instanceId_(NextGraphicsInstanceId()) {
    RecalculateBounds();
}

void Mesh::RequireReadable() const {
    if (!readable_) throw std::logic_error("mesh '" + name() + "' is no longer readable");
}

void Mesh::SetVertices(std::vector<Vector3> vertices) {
    RequireReadable();
    ++version_;
    if (vertices.size() > kMaxVertices) throw std::invalid_argument("mesh has more than the allowed vertices");
    // Shrinking below what the triangles use drops them, so the mesh never holds a stale index.
    for (auto& triangles : data_.subMeshes) {
        for (const std::int32_t index : triangles) {
            if (static_cast<std::size_t>(index) >= vertices.size()) {
                triangles.clear();
                break;
            }
        }
    }
    if (data_.normals.size() != vertices.size()) data_.normals.clear();
    if (data_.uv.size() != vertices.size()) data_.uv.clear();
    data_.vertices = std::move(vertices);
    RecalculateBounds();
}

void Mesh::SetNormals(std::vector<Vector3> normals) {
    RequireReadable();
    if (!normals.empty() && normals.size() != data_.vertices.size())
        throw std::invalid_argument("mesh '" + name() + "' needs one normal per vertex");
    data_.normals = std::move(normals);
    ++version_;
}

void Mesh::SetUVs(std::vector<Vector2> uv) {
    RequireReadable();
    if (!uv.empty() && uv.size() != data_.vertices.size())
        throw std::invalid_argument("mesh '" + name() + "' needs one texture coordinate per vertex");
    data_.uv = std::move(uv);
    ++version_;
}

void Mesh::SetSubMeshCount(int count) {
    RequireReadable();
    if (count < 1 || count > kMaxSubMeshes) throw std::invalid_argument("sub-mesh count out of range");
    data_.subMeshes.resize(static_cast<std::size_t>(count));
    ++version_;
}

void Mesh::SetTriangles(std::vector<std::int32_t> triangles, int subMesh, bool calculateBounds) {
    RequireReadable();
    if (subMesh < 0 || subMesh >= subMeshCount())
        throw std::invalid_argument("mesh '" + name() + "' has no sub-mesh " + std::to_string(subMesh));
    try {
        // Reported as the first sub-mesh, whichever is set.
        ValidateTriangles(triangles, 0, data_.vertices.size());
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument("mesh '" + name() + "': " + e.what());
    }
    data_.subMeshes[static_cast<std::size_t>(subMesh)] = std::move(triangles);
    ++version_;
    if (calculateBounds) RecalculateBounds();
}

void Mesh::RecalculateBounds() {
    RequireReadable();
    ++version_;
    if (data_.vertices.empty()) {
        data_.bounds = Bounds();
        return;
    }
    Bounds b(data_.vertices.front(), Vector3::zero());
    for (const Vector3& v : data_.vertices) b.Encapsulate(v);
    data_.bounds = b;
}

void Mesh::Clear() {
    RequireReadable();
    ++version_;
    data_ = MeshData();
    data_.subMeshes.resize(1);
}

const std::vector<std::int32_t>& Mesh::GetTriangles(int subMesh) const {
    RequireReadable();
    if (subMesh < 0 || subMesh >= subMeshCount())
        throw std::out_of_range("mesh '" + name() + "' has no sub-mesh " + std::to_string(subMesh));
    return data_.subMeshes[static_cast<std::size_t>(subMesh)];
}

int Mesh::subMeshCount() const {
    const auto& source = readable_ || !uploaded_ ? data_ : *uploaded_;
    return static_cast<int>(source.subMeshes.size());
}

int Mesh::vertexCount() const {
    const auto& source = readable_ || !uploaded_ ? data_ : *uploaded_;
    return static_cast<int>(source.vertices.size());
}

void Mesh::UploadMeshData(bool markNoLongerReadable) {
    RequireReadable();
    ++version_;
    ++uploadCount_;
    if (markNoLongerReadable) {
        uploaded_ = std::make_shared<const MeshData>(std::move(data_));
        data_ = MeshData();
        readable_ = false;
    } else {
        uploaded_ = std::make_shared<const MeshData>(data_);
    }
    uploadedVersion_ = version_;
    snapshot_.reset();
}

std::shared_ptr<const MeshData> Mesh::drawData() const {
    if (uploaded_ && (!readable_ || uploadedVersion_ == version_)) return uploaded_;
    if (!snapshot_ || snapshotVersion_ != version_) {
        snapshot_ = std::make_shared<const MeshData>(data_);
        snapshotVersion_ = version_;
    }
    return snapshot_;
}

void Mesh::ReleaseContent() {
    data_ = MeshData();
    uploaded_.reset();
}

}  // namespace engine
