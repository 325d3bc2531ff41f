#include "engine/transform.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/game_object.h"
#include "engine/log.h"

namespace engine {
namespace {

// The scale part of an affine matrix whose rotation is r: the diagonal of R⁻¹ × M (its upper 3×3).
Vector3 ScaleOf(const Matrix4x4& m, Quaternion r) {
    const Matrix4x4 s = Matrix4x4::Rotate(Quaternion::Inverse(r)) * m;
    return {s(0, 0), s(1, 1), s(2, 2)};
}

// A transform and its ancestors, from the root down, so that a world pose is built in the same order at
// any depth without a call per level. A chain of a usual depth needs no heap.
class ChainFromRoot {
  public:
    explicit ChainFromRoot(const Transform* t) {
        for (; t; t = t->parent()) {
            if (size_ < near_.size())
                near_[size_] = t;
            else
                far_.push_back(t);
            ++size_;
        }
    }
    std::size_t size() const { return size_; }
    // The i-th from the root.
    const Transform& operator[](std::size_t i) const {
        const std::size_t up = size_ - 1 - i;  // the place counted from the transform itself
        return up < near_.size() ? *near_[up] : *far_[up - near_.size()];
    }

  private:
    std::array<const Transform*, 32> near_;
    std::vector<const Transform*> far_;
    std::size_t size_ = 0;
};

}  // namespace

Transform::~Transform() {
    Detach();
    for (Transform* child : children()) child->parent_ = nullptr;
}

Vector3 Transform::position() const {
    return parent_ ? parent_->localToWorldMatrix().MultiplyPoint3x4(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 p) {
    localPosition_ = parent_ ? parent_->worldToLocalMatrix().MultiplyPoint3x4(p) : p;
}

Quaternion Transform::rotation() const {
    if (!parent_) return localRotation_;
    const ChainFromRoot chain(this);
    Quaternion r = chain[0].localRotation();
    for (std::size_t i = 1; i < chain.size(); ++i) r = (r * chain[i].localRotation()).Normalized();
    return r;
}

void Transform::SetRotation(Quaternion q) {
    q = q.Normalized();
    localRotation_ = parent_ ? (Quaternion::Inverse(parent_->rotation()) * q).Normalized() : q;
}

Vector3 Transform::lossyScale() const {
    return parent_ ? ScaleOf(localToWorldMatrix(), rotation()) : localScale_;
}

Matrix4x4 Transform::localToWorldMatrix() const {
    auto local = [](const Transform& t) {
        return Matrix4x4::TRS(t.localPosition(), t.localRotation(), t.localScale());
    };
    if (!parent_) return local(*this);
    const ChainFromRoot chain(this);
    Matrix4x4 m = local(chain[0]);
    for (std::size_t i = 1; i < chain.size(); ++i) m = m * local(chain[i]);
    return m;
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
    // Only an object with children can have the new parent below it, so one without (an object being
    // built, say) needs no walk up the new parent's chain.
    if (parent == this || (parent && childCount() > 0 && parent->IsChildOf(this))) {
        Debug::LogError("Cannot make '" + gameObject()->name() + "' a child of '" +
                        parent->gameObject()->name() + "': it is that object or one of its ancestors");
        return;
    }
    // The world pose, which walks the old parent chain, only when it is to be kept.
    const Matrix4x4 world = worldPositionStays ? localToWorldMatrix() : Matrix4x4();
    const Quaternion worldRotation = worldPositionStays ? rotation() : Quaternion();
    Detach();
    parent_ = parent;
    if (parent) parent->AddChild(this);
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
    return children_[firstChild_ + index];
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    const auto siblings = parent_->children();
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetAsLastSibling() {
    if (!parent_) return;
    parent_->RemoveChild(this);
    parent_->AddChild(this);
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
    for (Transform* child : children()) {
        if (child->gameObject()->name() != head) continue;
        if (Transform* found = child->Find(rest)) return found;
    }
    return nullptr;
}

std::string Transform::path() const {
    const ChainFromRoot chain(this);
    std::size_t length = chain.size() - 1;
    for (std::size_t i = 0; i < chain.size(); ++i) length += chain[i].gameObject()->name().size();
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < chain.size(); ++i) {
        if (i > 0) out += '/';
        out += chain[i].gameObject()->name();
    }
    return out;
}

void Transform::Detach() {
    if (parent_) parent_->RemoveChild(this);
    parent_ = nullptr;
}

void Transform::AddChild(Transform* child) {
    // The null places go once they are half the vector, so they never cost more than the children.
    if (firstChild_ > 0 && firstChild_ * 2 >= children_.size()) {
        children_.erase(children_.begin(), children_.begin() + static_cast<std::ptrdiff_t>(firstChild_));
        firstChild_ = 0;
    }
    children_.push_back(child);
}

void Transform::RemoveChild(Transform* child) {
    if (firstChild_ < children_.size() && children_[firstChild_] == child) {
        children_[firstChild_++] = nullptr;
        if (firstChild_ == children_.size()) {
            children_.clear();
            firstChild_ = 0;
        }
        return;
    }
    const auto it =
        std::find(children_.begin() + static_cast<std::ptrdiff_t>(firstChild_), children_.end(), child);
    if (it != children_.end()) children_.erase(it);
}

}  // namespace engine
