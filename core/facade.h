// Facade: the manager registry, one process-wide map from registry name to manager.
//
// Managers are components of the scene object "GameManager". The registry is class-wide: every facade
// instance sees the same map, and forgetting a facade (AppFacade::Destroy) keeps the managers. Only the
// main thread may add, get or remove managers.
#pragma once

#include <stdexcept>
#include <string>

#include "engine/game_object.h"
#include "engine/object.h"

namespace core {

// A name's stored object is not of the type asked for.
class ManagerTypeMismatch : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

class Facade {
  public:
    Facade();
    virtual ~Facade() = default;

    // Attaches a new T to AppGameManager and stores it under the name, unless a live object is stored
    // there already. Throws std::runtime_error when there is no object named "GameManager".
    template <class T>
    void AddManager(const std::string& name);
    // Stores the object under the name unless the name is present.
    void AddManager(const std::string& name, engine::Object* object);
    // Null when the name is absent (or its object destroyed); ManagerTypeMismatch when it is not a T.
    template <class T>
    T* GetManager(const std::string& name) const;
    engine::Object* GetManagerByName(const std::string& name) const;
    // Destroys the stored component (if any is alive) and forgets the name.
    void RemoveManager(const std::string& name);

    // The scene object named "GameManager"; looked up again when the held one is gone. Null when there is
    // none.
    engine::GameObject* AppGameManager() const;

    // Empties the registry and forgets the game-manager object (tests: each runs its own engine).
    static void ResetRegistry();

  protected:
    virtual void InitFramework() {}

  private:
    bool Holds(const std::string& name) const;
    void Store(const std::string& name, engine::Object* object);
    engine::Object* Stored(const std::string& name) const;
};

template <class T>
void Facade::AddManager(const std::string& name) {
    if (Stored(name)) return;
    engine::GameObject* host = AppGameManager();
    if (!host)
        throw std::runtime_error("cannot add manager " + name +
                                 ": there is no scene object named \"GameManager\"");
    Store(name, host->AddComponent<T>());
}

template <class T>
T* Facade::GetManager(const std::string& name) const {
    engine::Object* object = Stored(name);
    if (!object) return nullptr;
    T* typed = dynamic_cast<T*>(object);
    if (!typed)
        throw ManagerTypeMismatch("the manager registered as " + name + " is not of the type asked for");
    return typed;
}

}  // namespace core
