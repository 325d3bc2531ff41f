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

void SetParent(Transform& t, Transform* parent, std::optional<bool> worldPositionStays) {
    t.SetParent(parent, worldPositionStays.value_or(true));
}
void SetParentKeepingPose(Transform& t, Transform* parent) {
    t.SetParent(parent, true);
}

// The point a target stands for: a Transform's position, or a world position.
Vector3 TargetPoint(lua_State* L, int idx) {
    if (auto target = Read<Transform*>(L, idx); target && *target) return (*target)->position();
    return Check<Vector3>(L, idx);
}

// LookAt(target, worldUp?).
int LookAt(lua_State* L) {
    auto [self, target, up] = CheckArgs<Self<Transform>, Via<&TargetPoint>, std::optional<Vector3>>(L);
    self->LookAt(target, up.value_or(Vector3::up()));
    return 0;
}

}  // namespace

void RegisterTransformWrappers(lua_State* L) {
    Registrar r(L);
    r.BeginClass<Transform, engine::Component>("Transform");
    r.Property<&Transform::position, &Transform::SetPosition>("position");
    r.Property<&Transform::localPosition, &Transform::SetLocalPosition>("localPosition");
    r.Property<&Transform::rotation, &Transform::SetRotation>("rotation");
    r.Property<&Transform::localRotation, &Transform::SetLocalRotation>("localRotation");
    r.Property<&Transform::eulerAngles, &Transform::SetEulerAngles>("eulerAngles");
    r.Property<&Transform::localEulerAngles, &Transform::SetLocalEulerAngles>("localEulerAngles");
    r.Property<&Transform::localScale, &Transform::SetLocalScale>("localScale");
    r.Property<&Transform::lossyScale, nullptr>("lossyScale");
    r.Property<&Transform::right, nullptr>("right");
    r.Property<&Transform::up, nullptr>("up");
    r.Property<&Transform::forward, nullptr>("forward");
    r.Property<&Transform::parent, &SetParentKeepingPose>("parent");
    r.Property<&Transform::root, nullptr>("root");
    r.Property<&Transform::childCount, nullptr>("childCount");
    r.Method<&SetParent>("SetParent");
    r.Method<&Transform::GetChild>("GetChild");
    r.Method<&Transform::Find>("Find");
    r.Method<&Transform::IsChildOf>("IsChildOf");
    r.Method<&Transform::GetSiblingIndex>("GetSiblingIndex");
    r.Method<&Transform::SetAsLastSibling>("SetAsLastSibling");
    r.Method<&Transform::TransformPoint>("TransformPoint");
    r.Method<&Transform::InverseTransformPoint>("InverseTransformPoint");
    r.Method<&Transform::TransformDirection>("TransformDirection");
    r.Method<&Transform::InverseTransformDirection>("InverseTransformDirection");
    r.Method<&Transform::TransformVector>("TransformVector");
    r.Method<&Transform::InverseTransformVector>("InverseTransformVector");
    r.RegFunction("LookAt", LookAt);
    r.EndClass();

    // The Transform of a UI element.
    r.BeginClass<engine::RectTransform, Transform>("RectTransform");
    r.EndClass();
}

}  // namespace binding
