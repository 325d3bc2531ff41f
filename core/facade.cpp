/*
 * Keeps one process-wide map from names to managers, plus a cached reference to the scene object
 * that hosts them. Facade instances share both, so a change made through one is seen by the
 * others.
 */
#include "core/facade.h"

#include <map>

#include "engine/component.h"

namespace core {
namespace {
struct Registry {
    std::map<std::string, engine::Ref<engine::Object>> managers;
    engine::Ref<engine::GameObject> gameManager;
};
Registry& R() {
    static Registry registry;
    return registry;
}
}  // namespace

Facade::Facade() {
    InitFramework();
}

bool Facade::Holds(const std::string& name) const {
    return R().managers.count(name) > 0;
}

engine::Object* Facade::Stored(const std::string& name) const {
    auto it = R().managers.find(name);
    return it == R().managers.end() ? nullptr : it->second.get();
}

void Facade::Store(const std::string& name, engine::Object* object) {
    R().managers[name] = object;
}

// A present name is kept even when its object is destroyed, unlike in the template, which then
// stores a new component.
void Facade::AddManager(const std::string& name, engine::Object* object) {
    if (Holds(name)) return;
    Store(name, object);
}

engine::Object* Facade::GetManagerByName(const std::string& name) const {
    return Stored(name);
}

void Facade::RemoveManager(const std::string& name) {
    auto it = R().managers.find(name);
    if (it == R().managers.end()) return;
    // Destroy comes before erase because the map entry holds the reference; a stored object that
    // is gone or is no component is just forgotten.
    if (auto* component = dynamic_cast<engine::Component*>(it->second.get())) engine::Destroy(component);
    R().managers.erase(it);
}

engine::GameObject* Facade::AppGameManager() const {
    if (!R().gameManager) R().gameManager = engine::GameObject::Find("GameManager");
    return R().gameManager.get();
}

void Facade::ResetRegistry() {
    R().managers.clear();
    R().gameManager = nullptr;
}

}  // namespace core
