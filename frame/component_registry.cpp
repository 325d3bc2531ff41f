/*
 * Tells the engine which component types a scene description may name and which fields each one
 * takes. Small helpers build the field lists that several types share, and one function hands each
 * type to ComponentTypes under its text name. Each field declaration carries the field's name and
 * kind, and where needed a range, a count or the type name of the object it refers to. The names
 * are the link to the scene data, so renaming one here leaves scenes that use the old name without
 * a match.
 */
#include "frame/component_registry.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "core/u_log.h"
#include "core/un_destroy.h"
#include "engine/component_types.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/particle_system.h"
#include "engine/link_text.h"
#include "engine/rect_transform.h"
#include "frame/main.h"
#include "platform/platform_utils_sharp.h"
#include "platform/tmp_hyperlinks.h"
#include "render/check_buff_effect_transparency_change.h"
#include "render/features/feature_types.h"
#include "render/set_spherical_harmonics_data.h"
#include "render/systems/gpu_skinning.h"
#include "render/systems/hide_outside_view.h"
#include "render/systems/ui_follow_3d_go.h"
#include "render/volume_fog_set_parameters.h"

namespace frame {
namespace {

using engine::AssetType;
using engine::ComponentTypes;
using engine::FieldDeclaration;
namespace field = engine::field;

// The largest 32-bit mask, 4294967295. A double holds whole numbers exactly up to 2^53, so no bit
// is lost by using it as a range limit.
constexpr double kMask32 = std::numeric_limits<std::uint32_t>::max();

// Returns a new list on each call, so the particle renderer can append its own field without
// changing what MeshRenderer was registered with.
std::vector<FieldDeclaration> MeshRendererFields() {
    return {field::Asset("mesh", AssetType::Mesh), field::Assets("materials", AssetType::Material),
            field::Flag("enabled"), field::Whole("renderingLayerMask", 0, kMask32),
            field::Whole("lightProbeUsage", 0, 3)};
}

// Only the field's name varies; the object it refers to is named by the type name "Camera", the
// same text Camera is registered under below.
FieldDeclaration CameraField(const char* name) {
    return field::Object<engine::Camera>(name, "Camera");
}

// Main, MainBattleTest and EditorMain; the plain-text paths older start scenes wrote are still taken.
std::vector<FieldDeclaration> UIReferenceFields() {
    // The camera and the canvas root are each wrapped on their own, so a scene may give one as an
    // object reference and the other as a path.
    return {field::OrPath(CameraField("UICamera")),
            field::OrPath(field::Object<engine::Transform>("UICanvasRoot", "Transform"))};
}

}  // namespace

void RegisterSceneComponentTypes() {
    ComponentTypes::Register<Main>("Main", UIReferenceFields());
    ComponentTypes::Register<MainBattleTest>("MainBattleTest", UIReferenceFields());
    ComponentTypes::Register<EditorMain>("EditorMain", UIReferenceFields());
    // Registered without a field list, unlike the three entry components above, which take the UI
    // references.
    ComponentTypes::Register<BattleEditorMain>("BattleEditorMain");
    ComponentTypes::Register<core::UnDestroy>("UnDestroy");
    ComponentTypes::Register<core::FirstExecution>("FirstExecution");
    ComponentTypes::Register<core::ULog>("ULog");
    // The whole-number fields carry their accepted range: cullingMask may use all 32 bits, while
    // clearFlags must lie from 1 to 4. The background colour and the view rectangle are lists of
    // four numbers.
    ComponentTypes::Register<engine::Camera>(
        "Camera",
        {field::Flag("enabled"), field::Number("fieldOfView"), field::Number("nearClipPlane"),
         field::Number("farClipPlane"), field::Flag("orthographic"), field::Number("orthographicSize"),
         field::Number("depth"), field::Whole("cullingMask", 0, kMask32), field::Whole("clearFlags", 1, 4),
         field::Numbers("backgroundColor", 4), field::Numbers("rect", 4),
         field::Asset("renderer", AssetType::RendererData)});
    ComponentTypes::Register<engine::MeshRenderer>("MeshRenderer", MeshRendererFields());
    ComponentTypes::Register<engine::ParticleSystem>("ParticleSystem", {field::Flag("trails")});
    // Starts from the mesh renderer's fields and adds the trail material, so a field added to
    // MeshRendererFields reaches both renderers.
    auto particleRenderer = MeshRendererFields();
    particleRenderer.push_back(field::Asset("trailMaterial", AssetType::Material));
    // MeshRenderer is given as a second type, since a particle renderer is registered as a kind of
    // mesh renderer too. The list is moved in, so particleRenderer must not be used after this.
    ComponentTypes::Register<engine::ParticleSystemRenderer, engine::MeshRenderer>(
        "ParticleSystemRenderer", std::move(particleRenderer));
    ComponentTypes::Register<platform::PlatformUtilsSharp>("PlatformUtilsSharp");
    ComponentTypes::Register<engine::LinkText>(
        "LinkText", {field::Text("text"), field::Texts("linkIds"), field::NumberGroups("linkRects", 1)});
    // uiCamera goes through OrPath, so it also takes a plain-text path, as the entry components'
    // references do.
    ComponentTypes::Register<platform::TMPHyperlinks>(
        "TMPHyperlinks", {field::Texts("urlParam"), field::OrPath(CameraField("uiCamera"))});
    // The renderer data in the bundles names the render subsystem's features by type.
    render::RegisterFeatureTypes();
    // A UI element's Transform is replaced by a RectTransform rather than attached beside it.
    ComponentTypes::Add("RectTransform",
                        [](engine::GameObject& object, const engine::ComponentFields&) {
                            // The object supplies the component itself, so this entry needs its
                            // own function instead of Register. The cast gives the lambda the base
                            // pointer type, and the two type ids below list it as both
                            // RectTransform and Transform.
                            return static_cast<engine::Component*>(object.UseRectTransform());
                        },
                        {typeid(engine::RectTransform), typeid(engine::Transform)});
    ComponentTypes::Register<render::HideOutsideView>(
        "HideOutsideView", {CameraField("worldCamera"), field::Numbers("marginRate", 2)});
    // The target's offset has three numbers, the second offset two. The two cameras are separate
    // references, and neither accepts a path here.
    ComponentTypes::Register<render::UIFollow3DGo>(
        "UIFollow3DGo",
        {field::Object<engine::RectTransform>("rootCanvasRtf", "RectTransform"),
         field::Object<engine::Transform>("targetTf", "Transform"), field::Numbers("targetTfOffset", 3),
         CameraField("worldCamera"), CameraField("uiCamera"), field::Numbers("offset", 2)});
    // Bones and bind poses share the limit MAX_BONE_COUNT, and each bind pose is a group of 16
    // numbers, as many as a 4x4 matrix holds. Change the limit in GpuSkinning and both follow.
    ComponentTypes::Register<render::GpuSkinning>(
        "GpuSkinning",
        {field::Objects<engine::Transform>("bones", "Transform", render::GpuSkinning::MAX_BONE_COUNT),
         field::NumberGroups("bindPoses", 16, render::GpuSkinning::MAX_BONE_COUNT),
         field::Objects<engine::MeshRenderer>("meshRenderers", "MeshRenderer")});
    ComponentTypes::Register<render::SetSphericalHarmonicsData>("SetSphericalHarmonicsData",
                                                                {field::Numbers("sphericalHarmonics", 27)});
    // The effect refers to a whole GameObject, not to one of its components.
    ComponentTypes::Register<render::CheckBuffEffectTransparencyChange>(
        "CheckBuffEffectTransparencyChange",
        {field::Number("opacity"), field::Object<engine::GameObject>("effect", "GameObject")});
    ComponentTypes::Register<render::VolumeFogSetParameters>("VolumeFogSetParameters");
}

}  // namespace frame
