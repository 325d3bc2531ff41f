// SceneReferences: the check that a scene passes whole before anything of it is made. It reads every
// component's fields against the declarations of its registered type (ComponentTypes), finds every
// referenced asset in the scene's bundle or a dependency, and every referenced object by its path in the
// scene, so that a load either makes the whole scene or nothing of it.
#pragma once

#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component_types.h"
#include "engine/scene_manager.h"

namespace engine {

// Where one scene's asset references are looked up.
class SceneBundles {
  public:
    virtual ~SceneBundles() = default;
    // The scene's bundle as messages name it; empty for a scene registered in code.
    virtual std::string name() const = 0;
    // The bundle the scene came from; null when it has none or it is no longer open.
    virtual std::shared_ptr<AssetBundle> own() const = 0;
    // The open bundle a "bundle:asset" reference names; null, with the reason, when it is not one of
    // the scene bundle's manifest dependencies or is not loaded.
    virtual std::shared_ptr<AssetBundle> Dependency(std::string_view bundle, std::string& reason) const = 0;
};

// A refused scene; the message names the bundle, the scene, the object's path, the component and its
// field, and the missing or bad name.
class SceneRefused : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What the check found, for the loader: per object, per component in order, its registered type (null
// for a name that is not registered: the loader drops it), its fields with the asset references resolved,
// and for each object reference field the indices of the objects it names, to be resolved once the
// objects exist. Warnings are for the loader to log when it goes on.
struct ScenePlan {
    struct ObjectField {
        std::string name;
        Ref<Object> (*pick)(GameObject&) = nullptr;
        std::vector<int> targets;
    };
    struct Component {
        const ComponentTypes::Type* type = nullptr;
        ComponentFields fields;
        std::vector<ObjectField> objects;
    };
    // Every object's components in scene order, object after object; object i's are those from
    // first[i] to first[i + 1] (one flat list, so a large scene takes no list per object).
    std::vector<Component> components;
    std::vector<std::size_t> first{0};
    std::vector<std::string> warnings;

    std::size_t objectCount() const { return first.size() - 1; }
    std::span<const Component> Of(std::size_t object) const {
        return {components.data() + first[object], components.data() + first[object + 1]};
    }
};

// Throws SceneRefused for the first fault found.
ScenePlan CheckScene(const SceneDefinition& scene, const SceneBundles& bundles);

// An object's path: the names from its root down, joined by "/".
std::string ScenePath(const SceneDefinition& scene, int index);

}  // namespace engine
