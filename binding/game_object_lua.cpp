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

// Descriptions for the script API reference.
const LuaApiClassDoc kGameObjectDocs[] = {
    {"Component",
     "A part of a game object that the engine calls each frame. Every component class derives from it.",
     {
         {"gameObject", "The game object it is attached to."},
         {"transform", "Its game object's transform."},
         {"enabled", "Whether the engine calls it; setting it runs its enable or disable callback."},
         {"name", "Its game object's name."},
         {"isActiveAndEnabled", "Whether it is enabled and its game object is active in the hierarchy."},
         {"GetComponent",
          "The first component of its game object whose class, or a base class, has the name "
          "(\"Transform\", \"HideOutsideView\"); nil when there is none."},
     }},
    {"GameObject",
     "A named scene object that holds components; every one has a Transform that places it in the "
     "hierarchy.",
     {
         {"New", "Makes an object in the active scene, named \"New Game Object\" when no name is given."},
         {"Find",
          "The first live object with the name, active or not; a name with \"/\" is a path from a root "
          "object. nil when there is none."},
         LuaApiMemberDoc::Function(
             "Destroy", "(object: GameObject|Component)",
             "Destroys a game object (with its children) or a component at the end of the frame."),
         {"DontDestroyOnLoad", "Keeps the object when another scene is loaded."},
         {"name", "Its name."},
         {"activeSelf", "Its own active flag."},
         {"activeInHierarchy",
          "Whether it and every ancestor are active (only then are its components called)."},
         {"layer",
          "The layer (0 to 31) cameras and renderers select it by; a layer out of range is refused."},
         {"transform", "Its transform."},
         {"SetActive",
          "Sets its own active flag, enabling or disabling its components as the hierarchy changes."},
         {"AddComponent",
          "Attaches a new component of the type registered under the name for scenes; nil for an unknown "
          "name."},
         {"GetComponent",
          "The first component whose class, or a base class, has the name (\"Transform\", "
          "\"HideOutsideView\"); nil when there is none."},
     }},
};

void RegisterGameObjectWrappers(lua_State* L) {
    Registrar r(L);
    r.Docs(kGameObjectDocs);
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
