#include "engine/graphics/mesh_renderer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/game_object.h"
#include "engine/transform.h"

namespace engine {
namespace {
std::vector<MeshRenderer*>& Registry() {
    static std::vector<MeshRenderer*> renderers;
    return renderers;
}
}  // namespace

void MeshRenderer::OnEnable() {
    auto& r = Registry();
    if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

void MeshRenderer::OnDisable() {
    std::erase(Registry(), this);
}

const std::vector<MeshRenderer*>& MeshRenderer::allRenderers() {
    return Registry();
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
    for (MeshRenderer* r : Registry()) r->UpdateCached();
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
    matrix_ = localToWorldMatrix();
    bounds_ = mesh_ ? TransformBounds(matrix_, mesh_->bounds()) : Bounds(matrix_.GetPosition(), Vector3::zero());
}

}  // namespace engine
