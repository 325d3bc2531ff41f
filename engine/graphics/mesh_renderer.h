// MeshRenderer: draws a mesh with one material per sub-mesh, on a layer, wherever its pose puts it.
//
// Enabled renderers on active objects form the registry that cameras cull, in the order they were
// enabled. The shared materials are the assets; materials() hands out the renderer's own instances
// (made on first access), so a change reaches no other renderer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/world_pose.h"
#include "engine/math/bounds.h"

namespace engine {

class MeshRenderer : public Component {
  public:
    static constexpr int kLayerCount = 32;

    void OnEnable() override;
    void OnDisable() override;

    static const std::vector<MeshRenderer*>& allRenderers();

    const WorldPose& pose() const { return pose_; }
    void SetPose(const WorldPose& pose) {
        pose_ = pose;
        cacheValid_ = false;
    }

    const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
    void SetMesh(std::shared_ptr<Mesh> mesh) {
        mesh_ = std::move(mesh);
        cacheValid_ = false;
    }

    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return shared_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    std::shared_ptr<Material> sharedMaterial() const { return shared_.empty() ? nullptr : shared_.front(); }
    void SetSharedMaterial(std::shared_ptr<Material> material) { SetSharedMaterials({std::move(material)}); }
    // The renderer's own instances of its materials, made on first access.
    const std::vector<std::shared_ptr<Material>>& materials();
    std::shared_ptr<Material> material();

    // 0..31; throws std::out_of_range otherwise.
    int layer() const { return layer_; }
    void SetLayer(int layer);
    std::uint32_t renderingLayerMask = 1;

    // Per-renderer values over its materials'.
    void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
    void GetPropertyBlock(MaterialPropertyBlock& block) const { block = block_; }
    const MaterialPropertyBlock& propertyBlock() const { return block_; }

    // The render queue of a sub-mesh's material (-1 without one).
    int RenderQueueOf(int subMesh) const;
    const Matrix4x4& localToWorldMatrix() const {
        Refresh();
        return matrix_;
    }
    // The world-space box around the mesh's bounds as posed; empty at the position without a mesh.
    const Bounds& bounds() const {
        Refresh();
        return bounds_;
    }

  private:
    // The matrix and the box are kept until the pose, the mesh or the mesh's geometry changes.
    void Refresh() const {
        if (!cacheValid_ || (mesh_ && mesh_->version() != meshVersion_)) Recompute();
    }
    void Recompute() const;

    WorldPose pose_;
    mutable Matrix4x4 matrix_ = Matrix4x4::identity();
    mutable Bounds bounds_;
    mutable bool cacheValid_ = false;
    mutable std::uint64_t meshVersion_ = 0;
    std::shared_ptr<Mesh> mesh_;
    std::vector<std::shared_ptr<Material>> shared_;
    std::vector<std::shared_ptr<Material>> instances_;
    MaterialPropertyBlock block_;
    int layer_ = 0;
};

// The world box around a local box moved by an affine matrix.
Bounds TransformBounds(const Matrix4x4& m, const Bounds& local);

}  // namespace engine
