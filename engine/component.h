// Component: the unit of behaviour attached to a game object, with the engine's callbacks.
//
// The frame loop calls a callback only on components whose class overrides it (the override is seen at
// compile time when the component is attached), so an empty callback costs nothing per frame. Callbacks
// are public so that attaching can see the overrides; keep overrides public too. An exception that leaves a
// callback is caught by the engine and logged; it ends only that call.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"

namespace engine {

class ComponentFields;
class GameObject;
class Player;
class Transform;

class Component : public Object {
  public:
    Component() : Object(WatchedOnDemand{}) {}
    ~Component() override;

    // Creation: runs inside AddComponent, before it returns.
    virtual void Awake() {}
    virtual void OnEnable() {}
    // First frame: once, at the start of the first frame in which the component is enabled.
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnGUI() {}
    virtual void OnApplicationFocus(bool /*focus*/) {}
    virtual void OnApplicationPause(bool /*pause*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Sets the fields a scene description gives the component, its references resolved; runs before
    // Awake, once every component of the scene is attached. Fields the component does not know are
    // ignored.
    virtual void ReadFields(const ComponentFields& /*fields*/) {}

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an object active in the hierarchy.
    bool isActiveAndEnabled() const;
    // Destroy was called on the component or its object; it goes at the end of the frame.
    bool isDestroyPending() const;

    template <class T>
    T* GetComponent() const;

    // Runs the routine's first step at once; the routine belongs to this component and stops when the
    // component is destroyed.
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(const Coroutine& coroutine);
    void StopAllCoroutines();

    // A method reachable by name through SendMessage(objectName, method, text).
    void RegisterMessage(const std::string& method, std::function<void(const std::string&)> handler);
    const std::function<void(const std::string&)>* FindMessage(const std::string& method) const;

    // What the frame loop calls on this component; set when it is attached.
    enum Callback : unsigned {
        kStart = 1u << 0,
        kUpdate = 1u << 1,
        kFixedUpdate = 1u << 2,
        kLateUpdate = 1u << 3,
        kOnGUI = 1u << 4,
    };

  private:
    friend class GameObject;
    friend class Player;

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool started_ = false;
    bool awake_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool destroyPending_ = false;
    unsigned callbacks_ = 0;
    int slots_[5] = {-1, -1, -1, -1, -1};  // position in each of the frame loop's lists
    int startSlot_ = -1;                   // position in the list of components still to start
    // The routines it started (some may have ended), so its destroy stops them without a search; made
    // with the first one, as most components start none.
    std::unique_ptr<std::vector<std::weak_ptr<detail::RoutineTask>>> routines_;
    // Made with the first registered method.
    std::unique_ptr<std::map<std::string, std::function<void(const std::string&)>>> messages_;
};

namespace detail {
// Which frame callbacks T overrides. Naming &T::Update finds the closest declaration; it has Component's
// type only when no class between Component and T declares it.
template <class T>
constexpr unsigned CallbacksOf() {
    unsigned mask = 0;
    if (!std::is_same_v<decltype(&T::Start), void (Component::*)()>) mask |= Component::kStart;
    if (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) mask |= Component::kUpdate;
    if (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) mask |= Component::kFixedUpdate;
    if (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) mask |= Component::kLateUpdate;
    if (!std::is_same_v<decltype(&T::OnGUI), void (Component::*)()>) mask |= Component::kOnGUI;
    return mask;
}
}  // namespace detail

}  // namespace engine

#include "engine/game_object.h"

namespace engine {
template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}
}  // namespace engine
