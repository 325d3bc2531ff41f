// Script wrappers of Transform: the local and world pose, the axes, the hierarchy, paths and the
// point and direction conversions. Setting `parent` keeps the world pose, as SetParent does by default.
#include <optional>
#include <string_view>

#include "binding/engine_lua.h"
#include "binding/lua_bind.h"
#include "binding/lua_registrar.h"
#include "binding/math_values.h"
#include "engine/rect_transform.h"
#include "engine/transform.h"

namespace binding {
namespace {

using engine::Transform;
using engine::Vector3;

// A free function, so that the flag can be left out: the missing value becomes true, while an
// explicit false is kept. t:SetParent(p) thus passes true and t:SetParent(p, false) passes false.
void SetParent(Transform& t, Transform* parent, std::optional<bool> worldPositionStays) {
    t.SetParent(parent, worldPositionStays.value_or(true));
}
// A property setter gets the object and one value, so there is no room for the flag and it is
// fixed here. Assigning t.parent = p does the same as t:SetParent(p).
void SetParentKeepingPose(Transform& t, Transform* parent) {
    t.SetParent(parent, true);
}

// The point a target stands for: a Transform's position, or a world position.
Vector3 TargetPoint(lua_State* L, int idx) {
    // Two conditions: the argument reads as a Transform, and the pointer is not null. If either
    // fails, the argument goes on to the Vector3 check, which deals with values that are neither.
    // The position is taken once, at the call, so the result does not follow a target that moves
    // later.
    if (auto target = Read<Transform*>(L, idx); target && *target) return (*target)->position();
    return Check<Vector3>(L, idx);
}

// LookAt(target, worldUp?).
int LookAt(lua_State* L) {
    // Via hands the second argument to TargetPoint, so both forms of target arrive here as a plain
    // Vector3.
    auto [self, target, up] = CheckArgs<Self<Transform>, Via<&TargetPoint>, std::optional<Vector3>>(L);
    self->LookAt(target, up.value_or(Vector3::up()));
    // The number of results left for the script: none.
    return 0;
}

}  // namespace

// Descriptions for the script API reference.
const LuaApiClassDoc kTransformDocs[] = {
    {"Transform",
     "The position, rotation and scale of a game object, and its place in the hierarchy. Angles are "
     "degrees.",
     {
         {"position", "The position in the world."},
         {"localPosition", "The position relative to the parent."},
         {"rotation", "The rotation in the world."},
         {"localRotation", "The rotation relative to the parent."},
         {"eulerAngles", "The world rotation as Euler angles."},
         {"localEulerAngles", "The local rotation as Euler angles."},
         {"localScale", "The scale relative to the parent."},
         {"lossyScale", "The scale in the world, as far as a vector can give it."},
         {"right", "The object's x axis in the world."},
         {"up", "The object's y axis in the world."},
         {"forward", "The object's z axis in the world."},
         {"parent", "The parent transform, nil for a root; setting it keeps the world pose."},
         {"root", "The topmost transform above it (itself for a root)."},
         {"childCount", "The number of children."},
         {"SetParent",
          "Moves it under the parent (nil: a root). When the flag is true or missing it keeps its world "
          "pose, when false its local pose. A parent that is the object itself or below it is refused."},
         {"GetChild", "The child at the index, counted from 0; nil when out of range."},
         {"Find",
          "The descendant at a path of child names joined by \"/\" (\"Arm/Hand\"); nil when there is "
          "none."},
         {"IsChildOf", "Whether the transform is the given one or below it."},
         {"GetSiblingIndex", "Its index among its parent's children."},
         {"SetAsLastSibling", "Moves it to the end of its parent's children."},
         {"TransformPoint", "A point from local to world space."},
         {"InverseTransformPoint", "A point from world to local space."},
         {"TransformDirection", "A direction from local to world space (rotation only)."},
         {"InverseTransformDirection", "A direction from world to local space (rotation only)."},
         {"TransformVector", "A vector from local to world space (rotation and scale)."},
         {"InverseTransformVector", "A vector from world to local space (rotation and scale)."},
         LuaApiMemberDoc::Method(
             "LookAt", "(target: Transform|Vector3, worldUp: Vector3?)",
             "Turns it so that its forward axis points at the target (a transform's position or a world "
             "point), its up axis towards worldUp (up when missing)."),
     }},
    {"RectTransform", "The transform of a UI element.", {}},
};

// Registers the two classes, the descriptions first. The names given here are the ones scripts
// use, and kTransformDocs lists the same names, so a member that is added or renamed needs
// changing in both places. Transform comes before RectTransform, which names it as its base.
void RegisterTransformWrappers(lua_State* L) {
    Registrar r(L);
    r.Docs(kTransformDocs);
    r.BeginClass<Transform, engine::Component>("Transform");
    r.Property<&Transform::position, &Transform::SetPosition>("position");
    r.Property<&Transform::localPosition, &Transform::SetLocalPosition>("localPosition");
    r.Property<&Transform::rotation, &Transform::SetRotation>("rotation");
    r.Property<&Transform::localRotation, &Transform::SetLocalRotation>("localRotation");
    r.Property<&Transform::eulerAngles, &Transform::SetEulerAngles>("eulerAngles");
    r.Property<&Transform::localEulerAngles, &Transform::SetLocalEulerAngles>("localEulerAngles");
    r.Property<&Transform::localScale, &Transform::SetLocalScale>("localScale");
    // A nullptr in the setter's place leaves the property read-only. The axes, root and childCount
    // below are registered the same way.
    r.Property<&Transform::lossyScale, nullptr>("lossyScale");
    r.Property<&Transform::right, nullptr>("right");
    r.Property<&Transform::up, nullptr>("up");
    r.Property<&Transform::forward, nullptr>("forward");
    // The engine's own SetParent takes the flag as well, so the getter is paired with the
    // one-value wrapper above.
    r.Property<&Transform::parent, &SetParentKeepingPose>("parent");
    r.Property<&Transform::root, nullptr>("root");
    r.Property<&Transform::childCount, nullptr>("childCount");
    // The free function of this file, not Transform::SetParent; its first parameter takes the
    // object the method is called on.
    r.Method<&SetParent>("SetParent");
    // The index is passed on as it is, so the first child is GetChild(0), unlike Lua's own lists,
    // which start at 1.
    r.Method<&Transform::GetChild>("GetChild");
    r.Method<&Transform::Find>("Find");
    r.Method<&Transform::IsChildOf>("IsChildOf");
    r.Method<&Transform::GetSiblingIndex>("GetSiblingIndex");
    r.Method<&Transform::SetAsLastSibling>("SetAsLastSibling");
    // The three conversions differ in what they apply. For a root at (10, 0, 0) with scale 2 and
    // no rotation, (1, 0, 0) becomes (12, 0, 0) as a point, (1, 0, 0) as a direction and (2, 0, 0)
    // as a vector.
    r.Method<&Transform::TransformPoint>("TransformPoint");
    r.Method<&Transform::InverseTransformPoint>("InverseTransformPoint");
    r.Method<&Transform::TransformDirection>("TransformDirection");
    r.Method<&Transform::InverseTransformDirection>("InverseTransformDirection");
    r.Method<&Transform::TransformVector>("TransformVector");
    r.Method<&Transform::InverseTransformVector>("InverseTransformVector");
    // Registered as a raw Lua function because it reads its own arguments; its signature is
    // therefore written out in kTransformDocs.
    r.RegFunction("LookAt", LookAt);
    r.EndClass();

    // The Transform of a UI element.
    r.BeginClass<engine::RectTransform, Transform>("RectTransform");
    // No members of its own: those of Transform are reached through the base class.
    r.EndClass();
}

}  // namespace binding
