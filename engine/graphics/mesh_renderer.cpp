#include "engine/graphics/mesh_renderer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/component_fields.h"
#include "engine/game_object.h"
#include "engine/transform.h"

namespace engine {
// The registry keeps enabling order; a renderer that leaves leaves a hole, and the holes are closed up
// before the next walk, so enabling and disabling stay constant time.
struct RendererRegistry {
    std::vector<MeshRenderer*> list;
    std::vector<MeshRenderer::CullEntry> entries;
    std::size_t holes = 0;

    static RendererRegistry& Get() {
        static RendererRegistry registry;
        return registry;
    }
    void Add(MeshRenderer* r) {
        if (r->registered_) return;
        r->registered_ = true;
        r->registryIndex_ = list.size();
        list.push_back(r);
    }
    void Remove(MeshRenderer* r) {
        if (!r->registered_) return;
        r->registered_ = false;
        list[r->registryIndex_] = nullptr;
        ++holes;
        // A renderer that leaves mid-frame leaves the entries too.
        if (r->entryIndex_ < entries.size() && entries[r->entryIndex_].renderer == r) entries[r->entryIndex_].renderer = nullptr;
        r->entryIndex_ = SIZE_MAX;
    }
    const std::vector<MeshRenderer*>& Compacted() {
        if (holes) {
            std::erase(list, nullptr);
            for (std::size_t i = 0; i < list.size(); ++i) list[i]->registryIndex_ = i;
            holes = 0;
        }
        return list;
    }
};

MeshRenderer::~MeshRenderer() {
    RendererRegistry::Get().Remove(this);
}

void MeshRenderer::OnEnable() {
    RendererRegistry::Get().Add(this);
}

void MeshRenderer::OnDisable() {
    RendererRegistry::Get().Remove(this);
}

void MeshRenderer::ReadFields(const ComponentFields& fields) {
    if (auto mesh = fields.GetAsset<Mesh>("mesh")) SetMesh(std::move(mesh));
    if (auto materials = fields.GetAssets<Material>("materials")) SetSharedMaterials(std::move(*materials));
    if (auto v = fields.GetBool("enabled")) SetEnabled(*v);
    if (auto v = fields.GetNumber("renderingLayerMask")) renderingLayerMask = static_cast<std::uint32_t>(*v);
    if (auto v = fields.GetInt("lightProbeUsage")) lightProbeUsage = static_cast<LightProbeUsage>(*v);
}

const std::vector<MeshRenderer*>& MeshRenderer::allRenderers() {
    return RendererRegistry::Get().Compacted();
}

void MeshRenderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    shared_ = std::move(materials);
    instances_.clear();
}

const std::vector<std::shared_ptr<Material>>& MeshRenderer::materials() {
    if (instances_.size() != shared_.size()) {
        instances_.clear();
        for (const auto& m : shared_) instances_.push_back(m ? std::make_shared<Material>(*m) : nullptr);
        shared_ = instances_;  // the renderer draws with its instances from now on
    }
    return instances_;
}

std::shared_ptr<Material> MeshRenderer::material() {
    const auto& m = materials();
    return m.empty() ? nullptr : m.front();
}

int MeshRenderer::layer() const {
    return gameObject()->layer();
}

void MeshRenderer::UpdateAll() {
    auto& registry = RendererRegistry::Get();
    registry.entries.clear();
    for (MeshRenderer* r : registry.Compacted()) {
        r->UpdateCached();
        r->entryIndex_ = SIZE_MAX;
        if (r->mesh_) {
            r->entryIndex_ = registry.entries.size();
            registry.entries.push_back({r->bounds_, 1u << r->layer(), r});
        }
    }
}

const std::vector<MeshRenderer::CullEntry>& MeshRenderer::cullEntries() {
    return RendererRegistry::Get().entries;
}

int MeshRenderer::RenderQueueOf(int subMesh) const {
    if (shared_.empty()) return -1;
    const auto& m = shared_[std::min<std::size_t>(static_cast<std::size_t>(subMesh), shared_.size() - 1)];
    return m ? m->renderQueue() : -1;
}

Bounds TransformBounds(const Matrix4x4& m, const Bounds& local) {
    const Vector3 c = m.MultiplyPoint3x4(local.center);
    Vector3 e;
    for (int row = 0; row < 3; ++row) {
        float sum = 0;
        for (int col = 0; col < 3; ++col) sum += std::fabs(m(row, col)) * local.extents[col];
        (row == 0 ? e.x : row == 1 ? e.y : e.z) = sum;
    }
    Bounds b;
    b.center = c;
    b.extents = e;
    return b;
}

Matrix4x4 MeshRenderer::localToWorldMatrix() const {
    return gameObject()->transform()->localToWorldMatrix();
}

Bounds MeshRenderer::bounds() const {
    const Matrix4x4 m = localToWorldMatrix();
    return mesh_ ? TransformBounds(m, mesh_->bounds()) : Bounds(m.GetPosition(), Vector3::zero());
}

void MeshRenderer::UpdateCached() {
    const Transform* t = gameObject()->transform();
    const bool root = t->parent() == nullptr;
    if (root && cacheValid_ && cachedPosition_ == t->localPosition() && cachedRotation_ == t->localRotation() &&
        cachedScale_ == t->localScale() && cachedMesh_ == mesh_.get() &&
        (!mesh_ || cachedMeshVersion_ == mesh_->version()))
        return;
    cacheValid_ = root;
    cachedPosition_ = t->localPosition();
    cachedRotation_ = t->localRotation();
    cachedScale_ = t->localScale();
    cachedMesh_ = mesh_.get();
    cachedMeshVersion_ = mesh_ ? mesh_->version() : 0;
    matrix_ = localToWorldMatrix();
    bounds_ = mesh_ ? TransformBounds(matrix_, mesh_->bounds()) : Bounds(matrix_.GetPosition(), Vector3::zero());
}

}  // namespace engine
