/*
 * Checks mesh data on the CPU, packs its attributes one after another into a single vertex buffer
 * and records their layout in a vertex array object. Upload does all of this for the constructor
 * and for later replacements, and it also stores the sub-mesh ranges that Draw reads. Bind has to
 * come before Draw, which issues the call against whatever vertex array is current.
 */
#include "engine/graphics/gles/gl_mesh.h"

#include <GLES3/gl3.h>

#include <string>

#include "engine/graphics/gles/gl_program.h"
#include "engine/graphics/gles/gles_device.h"

namespace engine::gles {

GlMesh::GlMesh(const GlMeshData& data) {
    glGenVertexArrays(1, &vertexArray_);
    glGenBuffers(1, &vertices_);
    glGenBuffers(1, &indices_);
    Upload(data);
}

GlMesh::~GlMesh() {
    glDeleteVertexArrays(1, &vertexArray_);
    glDeleteBuffers(1, &vertices_);
    glDeleteBuffers(1, &indices_);
}

// All checks run before the first GL call, so data that fails them leaves the previous buffers and
// sub-mesh ranges as they were.
void GlMesh::Upload(const GlMeshData& data) {
    size_t count = data.positions.size() / 3;
    if (data.positions.size() % 3 != 0 || (!data.normals.empty() && data.normals.size() != count * 3) ||
        (!data.uvs.empty() && data.uvs.size() != count * 2))
        throw GlesError("a mesh's normals or texture coordinates do not match its " + std::to_string(count) +
                        " vertices");
    // With no vertices, count is 0 and any index is refused.
    for (auto index : data.indices)
        if (index >= count)
            throw GlesError("a mesh index " + std::to_string(index) + " is out of range of " +
                            std::to_string(count) + " vertices");
    std::vector<GlSubMesh> subMeshes = data.subMeshes;
    // Guarantees at least one range, which Draw relies on when it clamps to size() - 1.
    if (subMeshes.empty()) subMeshes.push_back({0, static_cast<std::uint32_t>(data.indices.size())});
    // The sum is widened first, since two 32-bit values could wrap to a small number and pass. The
    // end is exclusive: with 36 indices, first 30 and count 6 is accepted, count 7 is not.
    for (const auto& s : subMeshes)
        if (static_cast<size_t>(s.firstIndex) + s.indexCount > data.indices.size())
            throw GlesError("a sub-mesh reaches past the mesh's " + std::to_string(data.indices.size()) +
                            " indices");

    // Byte offsets of the packed blocks. Four vertices with all attributes put positions at 0,
    // normals at 48 and texture coordinates at 96, for 128 bytes in total. An empty attribute adds
    // nothing to the offset after it.
    size_t normalsAt = data.positions.size_bytes();
    size_t uvsAt = normalsAt + data.normals.size_bytes();
    KeptBindings kept;
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, vertices_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uvsAt + data.uvs.size_bytes()), nullptr,
                 GL_STATIC_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(normalsAt), data.positions.data());
    glEnableVertexAttribArray(kPositionAttribute);
    glVertexAttribPointer(kPositionAttribute, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    // Absent attributes read the constant value: normal up, texture coordinates zero.
    if (!data.normals.empty()) {
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(normalsAt),
                        static_cast<GLsizeiptr>(data.normals.size_bytes()), data.normals.data());
        glEnableVertexAttribArray(kNormalAttribute);
        glVertexAttribPointer(kNormalAttribute, 3, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<void*>(normalsAt));
    } else {
        // An earlier upload may have enabled this array, and the vertex array object remembers
        // that, so it has to be turned off explicitly.
        glDisableVertexAttribArray(kNormalAttribute);
    }
    if (!data.uvs.empty()) {
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(uvsAt),
                        static_cast<GLsizeiptr>(data.uvs.size_bytes()), data.uvs.data());
        glEnableVertexAttribArray(kUvAttribute);
        glVertexAttribPointer(kUvAttribute, 2, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<void*>(uvsAt));
    } else {
        glDisableVertexAttribArray(kUvAttribute);
    }
    // The element buffer binding is stored in the vertex array object, so this must happen while
    // that object is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size_bytes()),
                 data.indices.data(), GL_STATIC_DRAW);
    subMeshes_ = std::move(subMeshes);
    CheckGl("uploading a mesh");
}

void GlMesh::Bind() const {
    glBindVertexArray(vertexArray_);
}

void GlMesh::Draw(size_t subMesh, int instances) const {
    const GlSubMesh& s = subMeshes_[subMesh < subMeshes_.size() ? subMesh : subMeshes_.size() - 1];
    // GL wants a byte offset into the bound index buffer, and indices are 4 bytes each: firstIndex
    // 6 becomes 24.
    const void* offset = reinterpret_cast<const void*>(static_cast<uintptr_t>(s.firstIndex) * 4);
    if (instances == 1)
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(s.indexCount), GL_UNSIGNED_INT, offset);
    else
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(s.indexCount), GL_UNSIGNED_INT, offset,
                                instances);
}

}  // namespace engine::gles
