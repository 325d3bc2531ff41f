// SceneManager: scenes as data (objects with their hierarchy, pose, layer and components by registered
// type name), loaded by name.
//
// Whoever reads scenes (the asset-bundle layer) registers their definitions here; a load copies the
// definition at the call, and the load itself happens at the start of the next frame, for the
// synchronous and the asynchronous form alike. A single load destroys every object of the loaded scenes
// except those marked to survive scene loads; an additive one keeps them.
//
// A load first checks the scene whole (SceneReferences): every reference, every declared field. A scene
// that fails logs one error and loads nothing. Then every object is made with its place in the
// hierarchy, every component is attached and given its fields with the references resolved, and only
// then does any component wake, in scene order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component_fields.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

enum class LoadSceneMode { Single = 0, Additive = 1 };

struct Scene {
    // The pseudo-scene of the objects that survive scene loads.
    static constexpr int kDontDestroyOnLoad = -1;
    int handle = 0;
    std::string name;
    bool IsValid() const { return handle > 0; }
};

// One component of a scene object: its registered type name and the fields it is given before Awake.
struct SceneComponent {
    std::string type;
    ComponentFields fields;

    SceneComponent() = default;
    SceneComponent(std::string type_, ComponentFields fields_ = {})
        : type(std::move(type_)), fields(std::move(fields_)) {}
    SceneComponent(const char* type_) : type(type_) {}
    friend bool operator==(const SceneComponent&, const SceneComponent&) = default;
};

struct SceneObject {
    std::string name;
    std::vector<SceneComponent> components;  // attached in order
    bool active = true;
    // The index of an earlier object of the same scene that is this one's parent; -1 for a root.
    int parent = -1;
    int layer = 0;
    // The pose relative to the parent.
    Vector3 localPosition;
    Quaternion localRotation;
    Vector3 localScale = Vector3::one();

    friend bool operator==(const SceneObject&, const SceneObject&) = default;
};

struct SceneDefinition {
    std::string name;
    std::vector<SceneObject> objects;
    // The bundle that registered the scene (AssetBundle::id, 0 for a scene registered in code), whose
    // assets and manifest dependencies its asset references name; and its name, for messages.
    std::uint64_t bundle = 0;
    std::string bundleName;
};

class AssetBundle;

// Finds the bundles a scene's "bundle:asset" references name. The resource layer installs one over its
// bundle cache; without one the scene loader looks among the bundles the engine has open.
class SceneBundleResolver {
  public:
    virtual ~SceneBundleResolver() = default;
    // The scene bundle's name as messages give it.
    virtual std::string NameOf(const AssetBundle& sceneBundle) const = 0;
    // The open bundle that `bundle` names when it is a manifest dependency of the scene's bundle;
    // null, with the reason, when it is not one or is not loaded.
    virtual std::shared_ptr<AssetBundle> FindDependency(const AssetBundle& sceneBundle,
                                                        std::string_view bundle,
                                                        std::string& reason) const = 0;
};

// A scene load in progress; also an enumerator, so a routine can co_await it.
class AsyncOperation {
  public:
    bool isDone() const { return done_; }
    float progress() const { return done_ ? 1.0f : 0.0f; }
    bool MoveNext() const { return !done_; }
    // Called by the scene manager when the load has happened.
    void MarkDone() { done_ = true; }

  private:
    bool done_ = false;
};

class SceneManager {
  public:
    static void RegisterScene(SceneDefinition definition);
    // Withdraws the scene of that name; with a bundle id, only while the registration is that bundle's
    // (a bundle opened later with a scene of the same name replaced it, and keeps it).
    static void UnregisterScene(const std::string& name, std::uint64_t bundle = 0);
    static bool HasScene(const std::string& name);
    static void ClearDefinitions();

    // Null goes back to the bundles the engine has open.
    static void SetBundleResolver(std::shared_ptr<SceneBundleResolver> resolver);
    static const std::shared_ptr<SceneBundleResolver>& bundleResolver();

    // Loads at the start of the next frame; an unknown name is logged as an error and loads nothing.
    static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    // As LoadScene, with an operation to watch; null for an unknown name.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                          LoadSceneMode mode = LoadSceneMode::Single);

    static Scene GetActiveScene();
    static int sceneCount();
    static Scene GetSceneAt(int index);

    using SceneLoaded = std::function<void(const Scene& scene, LoadSceneMode mode)>;
    // Called after each load, once the scene's objects exist. The id removes the callback.
    static int AddSceneLoaded(SceneLoaded callback);
    static void RemoveSceneLoaded(int id);
};

}  // namespace engine
