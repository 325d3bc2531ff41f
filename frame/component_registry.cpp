#include "frame/component_registry.h"

#include "core/un_destroy.h"
#include "engine/component_types.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/link_text.h"
#include "frame/main.h"
#include "platform/platform_utils_sharp.h"
#include "platform/tmp_hyperlinks.h"
#include "render/features/feature_types.h"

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
    engine::ComponentTypes::Register<platform::PlatformUtilsSharp>("PlatformUtilsSharp");
    engine::ComponentTypes::Register<engine::LinkText>("LinkText");
    engine::ComponentTypes::Register<platform::TMPHyperlinks>("TMPHyperlinks");
    // The renderer data in the bundles names the render subsystem's features by type.
    render::RegisterFeatureTypes();
}

}  // namespace frame
