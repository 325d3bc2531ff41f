// Parses arbitrary bytes as a scene description: nothing may crash, a parsed scene keeps its parents
// before their children and its layers in range, and it survives writing and parsing again. The check a
// load runs first then either refuses the scene or plans every component with every object reference
// inside the scene, against a component type that declares a field of every kind.
#include "engine/scene_description.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "engine/component.h"
#include "engine/component_types.h"
#include "engine/scene_references.h"

namespace {

class Probe : public engine::Component {};

// A scene without a bundle: every asset reference is refused.
class NoBundles : public engine::SceneBundles {
  public:
    std::string name() const override { return ""; }
    std::shared_ptr<engine::AssetBundle> own() const override { return nullptr; }
    std::shared_ptr<engine::AssetBundle> Dependency(std::string_view, std::string& reason) const override {
        reason = "none";
        return nullptr;
    }
};

bool Registered() {
    namespace field = engine::field;
    engine::ComponentTypes::Register<Probe>(
        "Probe", {field::Flag("flag"), field::Number("number"), field::Whole("whole", 0, 10),
                  field::Text("text"), field::Texts("texts", 3), field::Numbers("vector", 3),
                  field::NumberGroups("matrices", 16, 2), field::Asset("mesh", engine::AssetType::Mesh),
                  field::Assets("materials", engine::AssetType::Material, 2),
                  field::Object<engine::GameObject>("object", "GameObject"),
                  field::Objects<engine::Transform>("transforms", "Transform", 2),
                  field::OrPath(field::Object<Probe>("probe", "Probe"))});
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = Registered();
    (void)registered;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    engine::SceneDefinition scene;
    try {
        scene = engine::ParseSceneDescription("Fuzz", bytes);
    } catch (const std::exception&) {
        return 0;
    }
    for (std::size_t i = 0; i < scene.objects.size(); ++i) {
        const auto& o = scene.objects[i];
        if (o.parent < -1 || o.parent >= static_cast<int>(i) || o.layer < 0 || o.layer > 31) std::abort();
    }
    if (engine::ParseSceneDescription("Fuzz", engine::WriteSceneDescription(scene)).objects != scene.objects)
        std::abort();
    try {
        const engine::ScenePlan plan = engine::CheckScene(scene, NoBundles());
        if (plan.objectCount() != scene.objects.size()) std::abort();
        for (std::size_t i = 0; i < plan.objectCount(); ++i) {
            if (plan.Of(i).size() != scene.objects[i].components.size()) std::abort();
            for (const auto& component : plan.Of(i))
                for (const auto& field : component.objects)
                    for (int target : field.targets)
                        if (target < 0 || target >= static_cast<int>(scene.objects.size())) std::abort();
        }
    } catch (const engine::SceneRefused&) {
    }
    return 0;
}
