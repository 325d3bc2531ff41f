#include "engine/transform.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/log.h"

namespace engine {
namespace {

// The scale part of an affine matrix whose rotation is r: the diagonal of R⁻¹ × M (its upper 3×3).
Vector3 ScaleOf(const Matrix4x4& m, Quaternion r) {
    const Matrix4x4 s = Matrix4x4::Rotate(Quaternion::Inverse(r)) * m;
    return {s(0, 0), s(1, 1), s(2, 2)};
}

}  // namespace

Transform::~Transform() {
    Detach();
    for (Transform* child : children_) child->parent_ = nullptr;
}

Vector3 Transform::position() const {
    return parent_ ? parent_->localToWorldMatrix().MultiplyPoint3x4(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 p) {
    localPosition_ = parent_ ? parent_->worldToLocalMatrix().MultiplyPoint3x4(p) : p;
}

Quaternion Transform::rotation() const {
    return parent_ ? (parent_->rotation() * localRotation_).Normalized() : localRotation_;
}

void Transform::SetRotation(Quaternion q) {
    q = q.Normalized();
    localRotation_ = parent_ ? (Quaternion::Inverse(parent_->rotation()) * q).Normalized() : q;
}

Vector3 Transform::lossyScale() const {
    return parent_ ? ScaleOf(localToWorldMatrix(), rotation()) : localScale_;
}

Matrix4x4 Transform::localToWorldMatrix() const {
    const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Matrix4x4 Transform::worldToLocalMatrix() const {
    return localToWorldMatrix().inverse();
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp) {
    const Vector3 direction = worldPosition - position();
    // Looking at one's own position has no direction: the rotation stays as it is.
    if (direction.sqrMagnitude() < 1e-10f) return;
    SetRotation(Quaternion::LookRotation(direction, worldUp));
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent == this || (parent && parent->IsChildOf(this))) {
        Debug::LogError("Cannot make '" + gameObject()->name() + "' a child of '" +
                        parent->gameObject()->name() + "': it is that object or one of its ancestors");
        return;
    }
    const Matrix4x4 world = localToWorldMatrix();
    const Quaternion worldRotation = rotation();
    Detach();
    parent_ = parent;
    if (parent) parent->children_.push_back(this);
    if (worldPositionStays) {
        // The new local pose reproduces the old world matrix (exactly, unless the new parent's scale
        // skews a rotated child, which a TRS pose cannot express).
        const Matrix4x4 local = parent ? parent->worldToLocalMatrix() * world : world;
        localPosition_ = local.GetPosition();
        localRotation_ =
            parent ? (Quaternion::Inverse(parent->rotation()) * worldRotation).Normalized() : worldRotation;
        localScale_ = ScaleOf(local, localRotation_);
    }
    gameObject()->OnParentChanged();
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[index];
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& siblings = parent_->children_;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetAsLastSibling() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    std::erase(siblings, this);
    siblings.push_back(this);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

Transform* Transform::Find(std::string_view path) const {
    if (path.empty()) return const_cast<Transform*>(this);
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // Several children may share a name: the first one under which the rest of the path exists wins.
    for (Transform* child : children_) {
        if (child->gameObject()->name() != head) continue;
        if (Transform* found = child->Find(rest)) return found;
    }
    return nullptr;
}

std::string Transform::path() const {
    std::string out = gameObject()->name();
    for (const Transform* t = parent_; t; t = t->parent_) out = t->gameObject()->name() + "/" + out;
    return out;
}

void Transform::Detach() {
    if (parent_) std::erase(parent_->children_, this);
    parent_ = nullptr;
}

}  // namespace engine
