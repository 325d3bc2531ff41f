#include "frame/component_registry.h"

#include "core/un_destroy.h"
#include "engine/component_types.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/mesh_renderer.h"
#include "frame/main.h"
#include "render/features/feature_types.h"
#include "platform/platform_utils_sharp.h"

namespace frame {

void RegisterSceneComponentTypes() {
    engine::ComponentTypes::Register<Main>("Main");
    engine::ComponentTypes::Register<MainBattleTest>("MainBattleTest");
    engine::ComponentTypes::Register<EditorMain>("EditorMain");
    engine::ComponentTypes::Register<BattleEditorMain>("BattleEditorMain");
    engine::ComponentTypes::Register<core::UnDestroy>("UnDestroy");
    engine::ComponentTypes::Register<core::FirstExecution>("FirstExecution");
    engine::ComponentTypes::Register<engine::Camera>("Camera");
    engine::ComponentTypes::Register<engine::MeshRenderer>("MeshRenderer");
    // The renderer data in the bundles names the render subsystem's features by type.
    render::RegisterFeatureTypes();
    engine::ComponentTypes::Register<platform::PlatformUtilsSharp>("PlatformUtilsSharp");
}

}  // namespace frame
