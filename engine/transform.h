// Transform: the place of a game object in its scene's hierarchy: parent, children and the pose
// relative to the parent, from which the world pose and matrices follow.
//
// Every game object has exactly one, made with the object and destroyed with it; it cannot be destroyed
// on its own. The world pose is composed on demand from the chain of parents (no cached state to go
// stale). Poses follow the math conventions: local-to-world = parent's local-to-world × TRS(local).
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

class Transform : public Component {
  public:
    ~Transform() override;

    // Local pose, relative to the parent (or to the world for a root).
    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p) { localPosition_ = p; }
    Quaternion localRotation() const { return localRotation_; }
    // Stored normalised.
    void SetLocalRotation(Quaternion q) { localRotation_ = q.Normalized(); }
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s) { localScale_ = s; }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 degrees) { localRotation_ = Quaternion::Euler(degrees); }

    // World pose.
    Vector3 position() const;
    void SetPosition(Vector3 p);
    Quaternion rotation() const;
    void SetRotation(Quaternion q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
    // The world scale as far as a scale can tell it: exact without skew (a rotated child of a parent
    // scaled unevenly is skewed, and then this is the diagonal of the rotation-free part).
    Vector3 lossyScale() const;

    // The object's local axes in world space.
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 forward() const { return rotation() * Vector3::forward(); }

    Matrix4x4 localToWorldMatrix() const;
    // The inverse of localToWorldMatrix (the zero matrix while a scale is zero).
    Matrix4x4 worldToLocalMatrix() const;

    Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
    Vector3 InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }
    // Directions turn only; vectors are also scaled.
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
    Vector3 TransformVector(Vector3 v) const { return localToWorldMatrix().MultiplyVector(v); }
    Vector3 InverseTransformVector(Vector3 v) const { return worldToLocalMatrix().MultiplyVector(v); }

    // Turns the object so that its forward axis points at the point, its up axis towards worldUp.
    void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::up());

    // Hierarchy.
    Transform* parent() const { return parent_; }
    Transform* root() const;
    // With worldPositionStays the object keeps its world pose (its local pose is recomputed against
    // the new parent); without it the local pose is kept and the object moves with the new parent.
    // Null makes the object a root. Making an object a child of itself or of one of its descendants is
    // refused with an error in the log.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size() - firstChild_); }
    // Null for an index out of range.
    Transform* GetChild(int index) const;
    std::span<Transform* const> children() const {
        return std::span<Transform* const>(children_).subspan(firstChild_);
    }
    int GetSiblingIndex() const;
    void SetAsLastSibling();
    bool IsChildOf(const Transform* ancestor) const;
    // The descendant at a path of child names joined by "/" ("Arm/Hand"), searched depth first in
    // child order; null when there is none. An empty path is this transform.
    Transform* Find(std::string_view path) const;
    // The names from the root down to this object, joined by "/" ("Player/Arm/Hand").
    std::string path() const;

  protected:
    Transform() = default;

  private:
    friend class GameObject;
    friend class Player;
    // Leaves the parent's children without touching the local pose.
    void Detach();
    void AddChild(Transform* child);
    void RemoveChild(Transform* child);

    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();
    Transform* parent_ = nullptr;
    // The children are children_ from firstChild_ on; the places before it are null, left by children
    // that went from the front (as when the object is destroyed, first child first), so that leaving
    // from the front costs nothing however many children there are.
    std::vector<Transform*> children_;
    std::size_t firstChild_ = 0;
};

}  // namespace engine
