#include "engine/game_object.h"

#include <stdexcept>

#include "engine/component.h"
#include "engine/component_types.h"
#include "engine/log.h"
#include "engine/player.h"
#include "engine/scene_manager.h"

namespace engine {
namespace {
Player& RunningPlayer() {
    Player* player = Player::Current();
    if (!player) throw std::logic_error("no Player is running");
    return *player;
}
}  // namespace

GameObject* GameObject::Create(std::string name) {
    return RunningPlayer().CreateObject(std::move(name));
}

GameObject* GameObject::Find(std::string_view name) {
    Player* player = Player::Current();
    return player ? player->FindObject(name) : nullptr;
}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    // Components attached from OnEnable/OnDisable are handled by their own attach.
    const size_t n = components_.size();
    for (size_t i = 0; i < n && i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!c->enabled_ || !c->awake_ || c->destroyPending_) continue;
        try {
            if (active && !c->enableCalled_) {
                c->enableCalled_ = true;
                c->OnEnable();
            } else if (!active && c->enableCalled_) {
                c->enableCalled_ = false;
                c->OnDisable();
            }
        } catch (...) {
            Debug::LogCurrentException(active ? "OnEnable" : "OnDisable");
        }
    }
}

void GameObject::SetSurvivesSceneLoads(bool survives) {
    survives_ = survives;
    scene_ = survives ? Scene::kDontDestroyOnLoad : SceneManager::GetActiveScene().handle;
}

Component* GameObject::AddComponent(std::string_view typeName) {
    return ComponentTypes::Create(typeName, *this);
}

std::vector<Component*> GameObject::Components() const {
    std::vector<Component*> out;
    out.reserve(components_.size());
    for (auto& c : components_) out.push_back(c.get());
    return out;
}

Component* GameObject::Attach(std::unique_ptr<Component> component, unsigned callbacks) {
    Player& player = RunningPlayer();
    Component* c = component.get();
    c->gameObject_ = this;
    c->callbacks_ = callbacks;
    components_.push_back(std::move(component));
    player.Register(c, callbacks);
    c->awake_ = true;
    try {
        c->Awake();
    } catch (...) {
        Debug::LogCurrentException("Awake");
    }
    if (c->enabled_ && active_ && !c->destroyPending_ && !c->enableCalled_) {
        c->enableCalled_ = true;
        try {
            c->OnEnable();
        } catch (...) {
            Debug::LogCurrentException("OnEnable");
        }
    }
    return c;
}

void Destroy(Object* object) {
    if (!object) return;
    if (Player* player = Player::Current()) player->QueueDestroy(object);
}

void DontDestroyOnLoad(GameObject* object) {
    if (object) object->SetSurvivesSceneLoads(true);
}

}  // namespace engine
