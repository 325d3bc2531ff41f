// GameObject: a named scene object that holds components and belongs to a loaded scene.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/object.h"

namespace engine {

class Component;
class Player;

class GameObject : public Object {
  public:
    // A new object in the active scene. Needs a running Player.
    static GameObject* Create(std::string name);
    // The first live object with this name, active or not, in creation order; null when there is none.
    static GameObject* Find(std::string_view name);

    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    bool activeSelf() const { return active_; }
    void SetActive(bool active);

    // Kept when a scene is loaded in single mode.
    bool survivesSceneLoads() const { return survives_; }
    void SetSurvivesSceneLoads(bool survives);
    // The handle of the scene that holds the object.
    int sceneHandle() const { return scene_; }
    void MoveToScene(int handle) { scene_ = handle; }

    // Attaches a new component; its Awake (and OnEnable, when enabled) has run when this returns.
    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    // Attaches a component of a type registered by name (ComponentTypes); null for an unknown name.
    Component* AddComponent(std::string_view typeName);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    std::vector<Component*> Components() const;

  private:
    friend class Player;
    friend class Component;
    explicit GameObject(std::string name) : name_(std::move(name)) {}
    Component* Attach(std::unique_ptr<Component> component, unsigned callbacks);

    std::string name_;
    bool active_ = true;
    bool survives_ = false;
    bool destroyPending_ = false;
    int scene_ = 0;
    std::vector<std::unique_ptr<Component>> components_;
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
}  // namespace engine
