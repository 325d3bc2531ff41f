/*
 * Creates scene objects, pushes active state and scene handles down the hierarchy, and attaches
 * and wakes components. Each object caches activeInHierarchy_ and scene_, so a change of flag or
 * parent must be carried to its descendants, while reading them needs no climb to the root.
 * Components are first attached and registered with the player, then woken. enableCalled_ pairs
 * each OnEnable with one OnDisable, and what Awake, OnEnable or OnDisable throws is logged, so one
 * component cannot stop the others.
 */
#include "engine/game_object.h"

#include <algorithm>
#include <stdexcept>

#include "engine/component.h"
#include "engine/component_types.h"
#include "engine/log.h"
#include "engine/player.h"
#include "engine/rect_transform.h"
#include "engine/scene_manager.h"
#include "engine/transform.h"

namespace engine {
namespace {
// For callers that cannot go on without a player. Find and Destroy ask Player::Current themselves
// and treat its absence as nothing to do.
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
    if (!player) return nullptr;
    // The search starts after a leading "/", so "/Root" counts as a plain name. "/Root/Arm" splits
    // at index 5 into "Root" and "Arm".
    const size_t slash = name.find('/', name.starts_with('/') ? 1 : 0);
    if (slash == std::string_view::npos)
        return player->FindObject(name.starts_with('/') ? name.substr(1) : name);
    std::string_view rootName = name.substr(0, slash);
    if (rootName.starts_with('/')) rootName.remove_prefix(1);
    const std::string_view rest = name.substr(slash + 1);
    for (auto& o : player->objects()) {
        // Roots may share a name: when the rest of the path is missing below one, the loop goes on
        // to the next.
        if (o->destroyPending_ || o->transform_->parent() || o->name_ != rootName) continue;
        if (Transform* found = o->transform_->Find(rest)) return found->gameObject();
    }
    return nullptr;
}

GameObject::GameObject(std::string name)
    : Object(WatchedOnDemand{}), name_(std::move(name)), transform_(new Transform()) {
    // The walks below call gameObject() on transforms without a null check, so the link must exist
    // from construction on.
    transform_->gameObject_ = this;
}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    RefreshActiveInHierarchy();
}

// Reads the parent's cached state, so the parent must be refreshed first. A false result tells the
// walk that the subtree needs no visit.
bool GameObject::RefreshOwnActive() {
    const Transform* parent = transform_->parent();
    const bool now = active_ && (!parent || parent->gameObject()->activeInHierarchy_);
    if (now == activeInHierarchy_) return false;
    // Stored before the callbacks run, because a component attached from one of them is woken by
    // this value.
    activeInHierarchy_ = now;
    // Components attached from OnEnable/OnDisable are handled by their own attach.
    const size_t n = components_.size();
    // n keeps out components appended by a callback; the second test covers a list that has become
    // shorter.
    for (size_t i = 0; i < n && i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!c->enabled_ || !c->awake_ || c->destroyPending_) continue;
        try {
            if (now && !c->enableCalled_) {
                // Set before the call, so an OnEnable that toggles the object is not entered
                // twice, and one that throws still gets its OnDisable.
                c->enableCalled_ = true;
                c->OnEnable();
            } else if (!now && c->enableCalled_) {
                c->enableCalled_ = false;
                c->OnDisable();
            }
        } catch (...) {
            Debug::LogCurrentException(now ? "OnEnable" : "OnDisable");
        }
    }
    return true;
}

void GameObject::RefreshActiveInHierarchy() {
    // Depth first, each object before its children, in child order. The children's state follows from
    // their parent's: when it stays, theirs does too. The walk keeps its own stack, as a hierarchy may be
    // deeper than the call stack.
    struct Level {
        Ref<GameObject> parent;
        std::vector<Ref<Transform>> children;  // a copy: a callback may reparent or destroy children
        std::size_t next = 0;
    };
    std::vector<Level> levels;
    GameObject* object = this;
    while (object) {
        if (object->RefreshOwnActive() && object->transform_->childCount() > 0) {
            // Read after this object's callbacks have run, so children they added or removed are
            // accounted for.
            const auto children = object->transform_->children();
            levels.push_back({Ref<GameObject>(object), {children.begin(), children.end()}});
        }
        object = nullptr;
        // Climbs past finished levels to the next child. With A holding B and C, and B holding D,
        // the order is A, B, D, C.
        while (!object && !levels.empty()) {
            Level& level = levels.back();
            if (level.next == level.children.size()) {
                levels.pop_back();
                continue;
            }
            Transform* child = level.children[level.next++].get();
            GameObject* parent = level.parent.get();
            // Skips a child that a callback destroyed or moved to another parent.
            if (child && parent && child->parent() == parent->transform_.get()) object = child->gameObject();
        }
    }
}

// The scene comes first, so callbacks run by the refresh already see the new handle. An object
// that becomes a root keeps its scene.
void GameObject::OnParentChanged() {
    if (const Transform* parent = transform_->parent()) MoveToScene(parent->gameObject()->scene_);
    RefreshActiveInHierarchy();
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Debug::LogError("Layer " + std::to_string(layer) + " of '" + name_ +
                        "' is out of range: layers run from 0 to 31");
        return;
    }
    layer_ = layer;
}

// Clearing the flag moves the object to the scene active now, which need not be the one it came
// from. Only this object's flag changes, but the handle reaches the whole subtree.
void GameObject::SetSurvivesSceneLoads(bool survives) {
    survives_ = survives;
    MoveToScene(survives ? Scene::kDontDestroyOnLoad : SceneManager::GetActiveScene().handle);
}

void GameObject::MoveToScene(int handle) {
    scene_ = handle;
    if (transform_->childCount() == 0) return;  // the usual case when a scene is built
    std::vector<Transform*> todo{transform_.get()};
    while (!todo.empty()) {
        Transform* t = todo.back();
        todo.pop_back();
        t->gameObject()->scene_ = handle;
        todo.insert(todo.end(), t->children().begin(), t->children().end());
    }
}

RectTransform* GameObject::UseRectTransform() {
    if (auto* rect = dynamic_cast<RectTransform*>(transform_.get())) return rect;
    std::unique_ptr<Transform> next(new RectTransform());
    Transform& old = *transform_;
    next->gameObject_ = this;
    next->localPosition_ = old.localPosition_;
    next->localRotation_ = old.localRotation_;
    next->localScale_ = old.localScale_;
    next->parent_ = old.parent_;
    // Swapped in place in the parent's list, which keeps the sibling index.
    if (old.parent_)
        std::replace(old.parent_->children_.begin(), old.parent_->children_.end(), &old, next.get());
    next->children_ = std::move(old.children_);
    next->firstChild_ = old.firstChild_;
    for (Transform* child : next->children()) child->parent_ = next.get();
    // The old Transform is emptied before the assignment below destroys it, so it no longer refers
    // to relatives that now belong to its successor.
    old.parent_ = nullptr;
    old.children_.clear();
    old.firstChild_ = 0;
    transform_ = std::move(next);
    return static_cast<RectTransform*>(transform_.get());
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
    Component* c = AttachDormant(std::move(component), callbacks);
    Wake(c);
    return c;
}

Component* GameObject::AttachDormant(std::unique_ptr<Component> component, unsigned callbacks) {
    // Fetched first: without a player this throws before the object's component list has changed.
    Player& player = RunningPlayer();
    Component* c = component.get();
    c->gameObject_ = this;
    c->callbacks_ = callbacks;
    components_.push_back(std::move(component));
    player.Register(c, callbacks);
    return c;
}

// Awake runs even on an inactive object or for a disabled component; only OnEnable depends on
// those states.
void GameObject::Wake(Component* c) {
    if (c->awake_ || c == transform_.get()) return;
    c->awake_ = true;
    try {
        c->Awake();
    } catch (...) {
        Debug::LogCurrentException("Awake");
    }
    // Tested after Awake, which may have disabled the component or deactivated the object. If
    // Awake switched the object off and on again, OnEnable has already run and enableCalled_
    // prevents a second call.
    if (c->enabled_ && activeInHierarchy_ && !c->destroyPending_ && !c->enableCalled_) {
        c->enableCalled_ = true;
        try {
            c->OnEnable();
        } catch (...) {
            Debug::LogCurrentException("OnEnable");
        }
    }
}

void Destroy(Object* object) {
    if (!object) return;
    if (Player* player = Player::Current()) player->QueueDestroy(object);
}

void DontDestroyOnLoad(GameObject* object) {
    if (object) object->SetSurvivesSceneLoads(true);
}

}  // namespace engine
