#include "engine/scene_manager.h"

#include <algorithm>
#include <map>

#include "engine/asset_bundle.h"
#include "engine/component_types.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/player.h"
#include "engine/scene_references.h"
#include "engine/transform.h"

namespace engine {
namespace {

struct PendingLoad {
    // Shared with the registration: definitions are never changed once registered, and a large scene
    // is not copied for each load.
    std::shared_ptr<const SceneDefinition> shared;
    LoadSceneMode mode;
    std::shared_ptr<AsyncOperation> operation;
    ScenePlan plan;

    const SceneDefinition& definition() const { return *shared; }
};

struct State {
    std::map<std::string, std::shared_ptr<const SceneDefinition>> definitions;
    std::vector<Scene> loaded;
    int active = 0;  // index in loaded
    int nextHandle = 1;
    std::vector<PendingLoad> pending;
    std::map<int, SceneManager::SceneLoaded> callbacks;
    int nextCallback = 1;
    std::shared_ptr<SceneBundleResolver> resolver;
};

// Made on first use and never destroyed: a bundle still held when the process ends withdraws its
// scenes from its destructor, which may run during static destruction in any order.
State& S() {
    static State* state = new State;
    return *state;
}

bool Queue(const std::string& name, LoadSceneMode mode, std::shared_ptr<AsyncOperation> operation) {
    auto it = S().definitions.find(name);
    if (it == S().definitions.end()) {
        Debug::LogError("Scene '" + name + "' cannot be loaded: no scene of that name is registered");
        return false;
    }
    S().pending.push_back({it->second, mode, std::move(operation)});
    return true;
}

// A scene's bundles as the installed resolver, or the engine's open bundles, find them.
class LoaderBundles : public SceneBundles {
  public:
    explicit LoaderBundles(const SceneDefinition& scene)
        : scene_(scene), own_(scene.bundle ? AssetBundle::FindOpen(scene.bundle) : nullptr) {}
    std::string name() const override {
        if (own_ && S().resolver) return S().resolver->NameOf(*own_);
        return scene_.bundleName;
    }
    std::shared_ptr<AssetBundle> own() const override { return own_; }
    std::shared_ptr<AssetBundle> Dependency(std::string_view bundle, std::string& reason) const override {
        if (!own_) {
            reason = "the scene's bundle is not open";
            return nullptr;
        }
        if (S().resolver) return S().resolver->FindDependency(*own_, bundle, reason);
        for (auto& open : AssetBundle::OpenBundles())
            if (SameBundleName(open->name(), bundle)) return open;
        reason = "no open bundle is named " + std::string(bundle);
        return nullptr;
    }

  private:
    const SceneDefinition& scene_;
    std::shared_ptr<AssetBundle> own_;
};

// Checks the scene whole; a refused scene logs one error and loads nothing (its operation ends).
bool Check(PendingLoad& load) {
    try {
        load.plan = CheckScene(load.definition(), LoaderBundles(load.definition()));
    } catch (const SceneRefused& e) {
        Debug::LogError(e.what());
        if (load.operation) load.operation->MarkDone();
        return false;
    }
    for (const std::string& warning : load.plan.warnings) Debug::LogWarning(warning);
    return true;
}

void Load(PendingLoad& load) {
    Player* player = Player::Current();
    auto& s = S();
    if (load.mode == LoadSceneMode::Single) {
        player->DestroySceneObjects();
        s.loaded.clear();
    }
    Scene scene{s.nextHandle++, load.definition().name};
    s.loaded.push_back(scene);
    if (load.mode == LoadSceneMode::Single) s.active = static_cast<int>(s.loaded.size()) - 1;
    // The whole hierarchy with its poses and active flags exists before any component wakes, so an
    // Awake sees its object where the scene puts it.
    std::vector<GameObject*> made;
    for (auto& def : load.definition().objects) {
        GameObject* object = GameObject::Create(def.name);
        object->MoveToScene(scene.handle);
        object->SetActive(def.active);
        object->SetLayer(def.layer);
        // Parents come first; the scene reader checks that, definitions made in code may not.
        if (def.parent >= 0 && def.parent < static_cast<int>(made.size()))
            object->transform()->SetParent(made[def.parent]->transform(), false);
        else if (def.parent >= 0)
            Debug::LogError("Scene '" + scene.name + "': '" + def.name +
                            "' names a parent that does not come before it");
        object->transform()->SetLocalPosition(def.localPosition);
        object->transform()->SetLocalRotation(def.localRotation);
        object->transform()->SetLocalScale(def.localScale);
        made.push_back(object);
    }
    // Every component is attached before any is given its fields, so that a reference finds a
    // component listed later in the file; and every one has its fields before any wakes.
    std::vector<Ref<Component>> attached;  // in the plan's order
    attached.reserve(load.plan.components.size());
    for (std::size_t i = 0; i < made.size(); ++i) {
        const SceneObject& def = load.definition().objects[i];
        const auto plannedHere = load.plan.Of(i);
        made[i]->ReserveComponents(plannedHere.size());
        for (std::size_t j = 0; j < def.components.size(); ++j) {
            const ScenePlan::Component& planned = plannedHere[j];
            Component* c = nullptr;
            if (!planned.type)
                Debug::LogError("Scene '" + scene.name + "': unknown component type '" +
                                def.components[j].type + "' on '" + def.name + "'");
            else
                c = ComponentTypes::Attach(*planned.type, *made[i], planned.fields);
            attached.emplace_back(c);
        }
    }
    // The plan goes with this load, so its fields take the resolved objects in place.
    for (std::size_t k = 0; k < attached.size(); ++k) {
        Component* c = attached[k].get();
        ScenePlan::Component& planned = load.plan.components[k];
        if (!c || planned.type->factory) continue;  // a factory type took its fields itself
        for (const ScenePlan::ObjectField& field : planned.objects) {
            std::vector<Ref<Object>> targets;
            for (int t : field.targets) targets.push_back(field.pick(*made[t]));
            planned.fields.SetResolved(field.name, std::move(targets));
        }
        try {
            c->ReadFields(planned.fields);
        } catch (...) {
            Debug::LogCurrentException("ReadFields");
        }
    }
    for (auto& c : attached)
        if (c) ComponentTypes::Wake(*c);  // an earlier Awake may have destroyed it
    if (load.operation) load.operation->MarkDone();
    std::vector<SceneManager::SceneLoaded> callbacks;
    for (auto& [id, cb] : s.callbacks) callbacks.push_back(cb);
    for (auto& cb : callbacks) {
        try {
            cb(scene, load.mode);
        } catch (...) {
            Debug::LogCurrentException("sceneLoaded");
        }
    }
}

}  // namespace

namespace detail {
void ResetScenes() {
    auto& s = S();
    s.loaded.clear();
    s.pending.clear();
    s.callbacks.clear();
    s.nextHandle = 1;
    s.loaded.push_back(Scene{s.nextHandle++, ""});
    s.active = 0;
}

void RunPendingSceneLoads() {
    if (S().pending.empty()) return;
    std::vector<PendingLoad> pending;
    pending.swap(S().pending);
    for (auto& load : pending)
        if (Check(load)) Load(load);
}
}  // namespace detail

void SceneManager::RegisterScene(SceneDefinition definition) {
    std::string name = definition.name;
    S().definitions[name] = std::make_shared<const SceneDefinition>(std::move(definition));
}
void SceneManager::UnregisterScene(const std::string& name, std::uint64_t bundle) {
    auto it = S().definitions.find(name);
    if (it != S().definitions.end() && (bundle == 0 || it->second->bundle == bundle))
        S().definitions.erase(it);
}
bool SceneManager::HasScene(const std::string& name) {
    return S().definitions.count(name) > 0;
}
void SceneManager::ClearDefinitions() {
    S().definitions.clear();
}

void SceneManager::SetBundleResolver(std::shared_ptr<SceneBundleResolver> resolver) {
    S().resolver = std::move(resolver);
}
const std::shared_ptr<SceneBundleResolver>& SceneManager::bundleResolver() {
    return S().resolver;
}

void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    Queue(name, mode, nullptr);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    auto operation = std::make_shared<AsyncOperation>();
    return Queue(name, mode, operation) ? operation : nullptr;
}

Scene SceneManager::GetActiveScene() {
    auto& s = S();
    if (s.loaded.empty()) return Scene{};
    return s.loaded[std::min<size_t>(s.active, s.loaded.size() - 1)];
}
int SceneManager::sceneCount() {
    return static_cast<int>(S().loaded.size());
}
Scene SceneManager::GetSceneAt(int index) {
    auto& s = S();
    if (index < 0 || index >= static_cast<int>(s.loaded.size())) return Scene{};
    return s.loaded[index];
}

int SceneManager::AddSceneLoaded(SceneLoaded callback) {
    int id = S().nextCallback++;
    S().callbacks.emplace(id, std::move(callback));
    return id;
}
void SceneManager::RemoveSceneLoaded(int id) {
    S().callbacks.erase(id);
}

}  // namespace engine
