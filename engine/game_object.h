// GameObject: a named scene object that holds components and belongs to a loaded scene.
//
// Every object has a Transform, made with it, which places it in the scene's hierarchy. An object is
// active in the hierarchy when it and all its ancestors are active; only then do its components get
// their callbacks. Destroying an object destroys its children with it.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/object.h"

namespace engine {

class Component;
class ComponentFields;
class Player;
class RectTransform;
class Transform;

class GameObject : public Object {
  public:
    // A new object in the active scene. Needs a running Player.
    static GameObject* Create(std::string name);
    // The first live object with this name, active or not, in creation order; null when there is none.
    // A name with "/" is a path: its first part names a root object ("/" before it is allowed), the rest
    // the descendants below it (Transform::Find).
    static GameObject* Find(std::string_view name);

    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    Transform* transform() const { return transform_.get(); }
    // Makes the object a UI element: its Transform becomes a RectTransform with the same pose, parent,
    // sibling place and children (handles to the old Transform read as null). Returns the RectTransform;
    // an object that has one already keeps it.
    RectTransform* UseRectTransform();

    // The object's own flag, and whether it and every ancestor are active.
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // The layer (0 to 31) that cameras and renderers select objects by (LayerMask). A layer out of range
    // is refused with an error in the log.
    int layer() const { return layer_; }
    void SetLayer(int layer);

    // Kept when a scene is loaded in single mode. A child follows its root: it is kept when the root is.
    bool survivesSceneLoads() const { return survives_; }
    void SetSurvivesSceneLoads(bool survives);
    // The handle of the scene that holds the object; its children are always in the same scene.
    int sceneHandle() const { return scene_; }
    void MoveToScene(int handle);

    // Attaches a new component; its Awake (and OnEnable, when enabled) has run when this returns.
    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    // Attaches a component of a type registered by name (ComponentTypes); null for an unknown name.
    Component* AddComponent(std::string_view typeName);
    // Attaches a new component whose fields (ReadFields) are set before its Awake runs, as for a
    // component loaded with a scene.
    template <class T>
    T* AddComponentWithFields(const ComponentFields& fields);

    // Transform is found like any component, though it is not among Components().
    template <class T>
    T* GetComponent() const {
        if constexpr (std::is_same_v<T, Transform>) {
            return transform_.get();
        } else {
            for (auto& c : components_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
            return nullptr;
        }
    }
    std::vector<Component*> Components() const;

    // Room for this many more components, so a loader that knows them grows the list once.
    void ReserveComponents(std::size_t more) { components_.reserve(components_.size() + more); }

  private:
    friend class Player;
    friend class Component;
    friend class ComponentTypes;
    friend class Transform;
    explicit GameObject(std::string name);
    // Attach is AttachDormant and then Wake; a scene load attaches all its components before any wakes.
    Component* Attach(std::unique_ptr<Component> component, unsigned callbacks);
    Component* AttachDormant(std::unique_ptr<Component> component, unsigned callbacks);
    // Awake, then OnEnable when enabled and active; nothing for a component that has woken already or
    // for the Transform.
    void Wake(Component* component);
    // After a reparenting: the subtree joins the parent's scene and follows its active state.
    void OnParentChanged();
    // Recomputes activeInHierarchy here and below, running OnEnable/OnDisable where it changed.
    void RefreshActiveInHierarchy();
    // Brings this object's own state in line with its parent's; whether it changed.
    bool RefreshOwnActive();

    std::string name_;
    std::unique_ptr<Transform> transform_;
    bool active_ = true;
    bool activeInHierarchy_ = true;
    int layer_ = 0;
    bool survives_ = false;
    bool destroyPending_ = false;
    bool destroying_ = false;       // its teardown has begun (Player::DestroyNow)
    bool leavesWithScene_ = false;  // marked while a single-mode load picks what it destroys
    int scene_ = 0;
    std::vector<std::unique_ptr<Component>> components_;
    std::list<std::unique_ptr<GameObject>>::iterator entry_;  // its place in the player's objects
};

// Destroys a game object or a component at the end of the current frame (OnDisable, then OnDestroy).
void Destroy(Object* object);
// Marks the object to survive scene loads (it moves out of its scene).
void DontDestroyOnLoad(GameObject* object);

}  // namespace engine

#include "engine/component.h"

namespace engine {
template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    Attach(std::move(component), detail::CallbacksOf<T>());
    return raw;
}
template <class T>
T* GameObject::AddComponentWithFields(const ComponentFields& fields) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    auto component = std::make_unique<T>();
    T* raw = component.get();
    static_cast<Component*>(raw)->ReadFields(fields);
    Attach(std::move(component), detail::CallbacksOf<T>());
    return raw;
}
}  // namespace engine
