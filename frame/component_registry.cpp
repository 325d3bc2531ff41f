#include "frame/component_registry.h"

#include "core/un_destroy.h"
#include "engine/component_types.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/link_text.h"
#include "engine/rect_transform.h"
#include "frame/main.h"
#include "platform/platform_utils_sharp.h"
#include "platform/tmp_hyperlinks.h"
#include "render/features/feature_types.h"
#include "render/systems/gpu_skinning.h"
#include "render/systems/hide_outside_view.h"
#include "render/systems/ui_follow_3d_go.h"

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
    // A UI element's Transform is replaced by a RectTransform rather than attached beside it.
    engine::ComponentTypes::Add("RectTransform", [](engine::GameObject& object, const engine::ComponentFields&) {
        return static_cast<engine::Component*>(object.UseRectTransform());
    });
    engine::ComponentTypes::Register<render::HideOutsideView>("HideOutsideView");
    engine::ComponentTypes::Register<render::UIFollow3DGo>("UIFollow3DGo");
    engine::ComponentTypes::Register<render::GpuSkinning>("GpuSkinning");
}

}  // namespace frame
