// MeshRenderer: draws a mesh with one material per sub-mesh, where its object's transform puts it, on
// its object's layer.
//
// Enabled renderers on active objects form the registry that cameras cull, in the order they were
// enabled. The pipeline refreshes every renderer's world matrix and box once per frame (UpdateAll), and
// culling reads those, so many cameras cost one walk of the transforms. The shared materials are the assets; materials() hands out the renderer's own instances
// (made on first access), so a change reaches no other renderer.
#pragma once

#include <cstdint>
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/graphics/light_probes.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/math/bounds.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

class MeshRenderer : public Component {
  public:
    ~MeshRenderer() override;
    void OnEnable() override;
    void OnDisable() override;
    // Scene fields: mesh (a Mesh), materials (Materials, one per sub-mesh), enabled,
    // renderingLayerMask and lightProbeUsage (0 Off, 1 BlendProbes, 2 UseProxyVolume, 3 CustomProvided).
    void ReadFields(const ComponentFields& fields) override;

    static const std::vector<MeshRenderer*>& allRenderers();
    // What culling reads of a renderer with a mesh, side by side for every renderer.
    struct CullEntry {
        Bounds bounds;
        std::uint32_t layerBit;
        MeshRenderer* renderer;
    };
    // Refreshes the world matrix and box of every registered renderer, and the cull entries.
    static void UpdateAll();
    // As of the last UpdateAll, in registry order; a renderer that left since has a null entry.
    static const std::vector<CullEntry>& cullEntries();

    const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
    void SetMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }

    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return shared_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    std::shared_ptr<Material> sharedMaterial() const { return shared_.empty() ? nullptr : shared_.front(); }
    void SetSharedMaterial(std::shared_ptr<Material> material) { SetSharedMaterials({std::move(material)}); }
    // The renderer's own instances of its materials, made on first access.
    const std::vector<std::shared_ptr<Material>>& materials();
    std::shared_ptr<Material> material();

    // The object's layer.
    int layer() const;
    std::uint32_t renderingLayerMask = 1;
    // CustomProvided: the probe lighting is the property block's coefficients (CopySHCoefficientArraysFrom).
    LightProbeUsage lightProbeUsage = LightProbeUsage::BlendProbes;

    // Per-renderer values over its materials'.
    void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
    void GetPropertyBlock(MaterialPropertyBlock& block) const { block = block_; }
    const MaterialPropertyBlock& propertyBlock() const { return block_; }

    // The render queue of a sub-mesh's material (-1 without one).
    int RenderQueueOf(int subMesh) const;
    Matrix4x4 localToWorldMatrix() const;
    // The world-space box around the mesh's bounds as the transform places it now; empty at the object's
    // position without a mesh.
    Bounds bounds() const;
    // As of the last refresh (UpdateAll or UpdateCached).
    const Matrix4x4& cachedLocalToWorld() const { return matrix_; }
    const Bounds& cachedBounds() const { return bounds_; }
    void UpdateCached();

  private:
    // What a renderer-list draw reads lies together, beside renderingLayerMask: mesh, materials, block and
    // world matrix.
    std::shared_ptr<Mesh> mesh_;
    std::vector<std::shared_ptr<Material>> shared_;
    MaterialPropertyBlock block_;
    Matrix4x4 matrix_ = Matrix4x4::identity();
    Bounds bounds_;
    // What the cached matrix and box were made from: a root's local pose and the mesh's version (a
    // child is always refreshed, since its parents may have moved).
    bool cacheValid_ = false;
    Vector3 cachedPosition_;
    Quaternion cachedRotation_;
    Vector3 cachedScale_;
    const Mesh* cachedMesh_ = nullptr;
    std::uint64_t cachedMeshVersion_ = 0;
    // The place in the registry (see allRenderers).
    std::size_t registryIndex_ = 0;
    std::size_t entryIndex_ = SIZE_MAX;  // in cullEntries, as of the last UpdateAll
    bool registered_ = false;
    friend struct RendererRegistry;
    std::vector<std::shared_ptr<Material>> instances_;
};

// The world box around a local box moved by an affine matrix.
Bounds TransformBounds(const Matrix4x4& m, const Bounds& local);

}  // namespace engine
