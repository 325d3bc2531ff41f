// Script wrappers of Component and GameObject. Both are engine objects: scripts hold them borrowed and
// they read as nil once destroyed. Components are named by their script class name ("Transform",
// "HideOutsideView"), for AddComponent by the name their type is registered under for scenes.
#include <string>
#include <string_view>

#include "binding/engine_lua.h"
#include "binding/lua_bind.h"
#include "binding/lua_registrar.h"
#include "engine/component.h"
#include "engine/component_types.h"
#include "engine/game_object.h"
#include "engine/transform.h"

namespace binding {
namespace {

using engine::Component;
using engine::GameObject;

// Whether the script class name full ("Module.Name") is name or ends in "." + name.
bool NameMatches(std::string_view full, std::string_view name) {
    if (full == name) return true;
    return full.size() > name.size() && full.ends_with(name) && full[full.size() - name.size() - 1] == '.';
}

// The first component of the object whose script class, or one of its bases, is called typeName.
Component* FindComponent(const GameObject& go, std::string_view typeName) {
    auto matches = [&](Component* c) {
        for (const ClassInfo* cls = detail::DynamicClass(c).second; cls; cls = cls->base)
            if (NameMatches(cls->name, typeName)) return true;
        return false;
    };
    if (matches(go.transform())) return go.transform();
    for (Component* c : go.Components())
        if (matches(c)) return c;
    return nullptr;
}

Component* ComponentGetComponent(Component& c, std::string_view typeName) {
    return c.gameObject() ? FindComponent(*c.gameObject(), typeName) : nullptr;
}
Component* AddComponent(GameObject& go, std::string_view typeName) {
    return go.AddComponent(typeName);
}
GameObject* NewGameObject(std::optional<std::string> name) {
    return GameObject::Create(name.value_or("New Game Object"));
}

// GameObject.Destroy(object): a game object or a component, at the end of the frame.
int Destroy(lua_State* L) {
    if (auto go = Read<GameObject*>(L, 1); go && *go)
        engine::Destroy(*go);
    else
        engine::Destroy(Check<Component*>(L, 1));
    return 0;
}

}  // namespace

void RegisterGameObjectWrappers(lua_State* L) {
    Registrar r(L);
    r.BeginClass<Component>("Component");
    r.Property<&Component::gameObject, nullptr>("gameObject");
    r.Property<&Component::transform, nullptr>("transform");
    r.Property<&Component::enabled, &Component::SetEnabled>("enabled");
    r.Property<&Component::name, nullptr>("name");
    r.Property<&Component::isActiveAndEnabled, nullptr>("isActiveAndEnabled");
    r.Method<&ComponentGetComponent>("GetComponent");
    r.EndClass();

    r.BeginClass<GameObject>("GameObject");
    r.Function<&NewGameObject>("New");
    r.Function<&GameObject::Find>("Find");
    r.RegFunction("Destroy", Destroy);
    r.Function<&engine::DontDestroyOnLoad>("DontDestroyOnLoad");
    r.Property<&GameObject::name, &GameObject::SetName>("name");
    r.Property<&GameObject::activeSelf, nullptr>("activeSelf");
    r.Property<&GameObject::activeInHierarchy, nullptr>("activeInHierarchy");
    r.Property<&GameObject::layer, &GameObject::SetLayer>("layer");
    r.Property<&GameObject::transform, nullptr>("transform");
    r.Method<&GameObject::SetActive>("SetActive");
    r.Method<&AddComponent>("AddComponent");
    r.Method<&FindComponent>("GetComponent");
    r.EndClass();
}

}  // namespace binding
