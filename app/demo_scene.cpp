/*
 * Loads named assets from one bundle and turns them into scene objects, in two phases.
 * BuildDemoScene first fetches every asset through Load, which throws when one is missing; only
 * then does it hand the renderer data to the pipeline and create the camera and, through AddBox,
 * the boxes and lights. An exception on the way ends in the one catch block, which logs it and
 * gives the caller false.
 */
#include "app/demo_scene.h"

#include <filesystem>
#include <memory>

#include "engine/asset_bundle.h"
#include "engine/game_object.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/render_pipeline.h"
#include "engine/graphics/renderer_data.h"
#include "engine/log.h"
#include "engine/transform.h"

namespace app {
namespace {

template <class T>
std::shared_ptr<T> Load(engine::AssetBundle& bundle, const char* name, engine::AssetType type) {
    // The cast gives null both for an asset that is absent and for one of another class than T, so
    // both end in the same exception.
    auto asset = std::dynamic_pointer_cast<T>(bundle.LoadAsset(name, type));
    if (!asset)
        throw std::runtime_error(std::string("the bundle lacks the ") + engine::AssetTypeName(type) + " " +
                                 name);
    return asset;
}

// Returns the new object so that the caller can go on to set its layer, as the light objects do.
// The mesh and material pointers come by value, so several boxes can share one cube mesh.
engine::GameObject* AddBox(const char* name, std::shared_ptr<engine::Mesh> mesh,
                           std::shared_ptr<engine::Material> material, engine::Vector3 position,
                           engine::Vector3 scale, float yaw) {
    auto* go = engine::GameObject::Create(name);
    go->transform()->SetPosition(position);
    go->transform()->SetLocalScale(scale);
    go->transform()->SetRotation(engine::Quaternion::Euler(0, yaw, 0));
    auto* renderer = go->AddComponent<engine::MeshRenderer>();
    renderer->SetMesh(std::move(mesh));
    renderer->SetSharedMaterial(std::move(material));
    return go;
}

}  // namespace

bool BuildDemoScene(const std::string& packageFolder) {
    // The loader gets a path with "!" after the package folder, while the check below looks for
    // the same bundle as an ordinary file.
    const std::string path = packageFolder + "!assets/data/" + kDemoRenderBundle;
    if (!std::filesystem::exists(std::filesystem::path(packageFolder) / "assets/data" / kDemoRenderBundle)) {
        engine::Debug::LogWarning(std::string("No render scene: the package has no ") + kDemoRenderBundle);
        return false;
    }
    auto bundle = engine::AssetBundle::LoadFromFile(path);
    if (!bundle) return false;
    try {
        using engine::AssetType;
        const auto renderer = Load<engine::RendererData>(*bundle, "DemoRenderer", AssetType::RendererData);
        const auto ground = Load<engine::Mesh>(*bundle, "GroundMesh", AssetType::Mesh);
        const auto cube = Load<engine::Mesh>(*bundle, "CubeMesh", AssetType::Mesh);
        const auto groundMaterial = Load<engine::Material>(*bundle, "Ground", AssetType::Material);
        const auto red = Load<engine::Material>(*bundle, "Red", AssetType::Material);
        const auto blue = Load<engine::Material>(*bundle, "Blue", AssetType::Material);
        const auto glass = Load<engine::Material>(*bundle, "Glass", AssetType::Material);
        const auto lampMesh = Load<engine::Mesh>(*bundle, "LampMesh", AssetType::Mesh);
        const auto lamp = Load<engine::Material>(*bundle, "Lamp", AssetType::Material);
        const auto ambient = Load<engine::Material>(*bundle, "Ambient", AssetType::Material);
        // Comes after the last Load, so a missing asset throws while the pipeline still has its
        // former renderer and no object has been created.
        engine::RenderPipeline::SetRendererData(*renderer);

        auto* cameraObject = engine::GameObject::Create("Main Camera");
        cameraObject->transform()->SetPosition({0, 10, -14});
        // Needs the position set first: the view runs from (0, 10, -14) to the origin.
        cameraObject->transform()->LookAt({0, 0, 0});
        auto* camera = cameraObject->AddComponent<engine::Camera>();
        camera->clearFlags = engine::CameraClearFlags::SolidColor;
        camera->backgroundColor = engine::Color(0.1f, 0.12f, 0.16f, 1);
        camera->farClipPlane = 100;

        AddBox("Ground", ground, groundMaterial, {0, 0, 0}, {1, 1, 1}, 0);
        // The height of each of the three boxes is half its scale: 0.5 for 1, 0.75 for 1.5, 1 for
        // 2. A cube of side 1 centred on its origin thus rests on the plane y = 0, so change scale
        // and height together.
        AddBox("Red Box", cube, red, {-3, 0.5f, 0}, {1, 1, 1}, 30);
        AddBox("Blue Box", cube, blue, {0, 0.75f, 3}, {1.5f, 1.5f, 1.5f}, 0);
        AddBox("Glass Box", cube, glass, {3, 1, -1}, {2, 2, 2}, 45);
        // The light objects, seen only by the light map's pass: a dim light over the whole ground and
        // two lamps.
        constexpr int kLightLayer = 8;  // the layer the renderer data's light map draws
        AddBox("Ambient Light", lampMesh, ambient, {0, 0, 0}, {20, 1, 20}, 0)->SetLayer(kLightLayer);
        AddBox("Lamp A", lampMesh, lamp, {-4, 0, 2}, {3, 1, 3}, 0)->SetLayer(kLightLayer);
        AddBox("Lamp B", lampMesh, lamp, {5, 0, -3}, {4, 1, 4}, 45)->SetLayer(kLightLayer);
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("No render scene: ") + e.what());
        return false;
    }
    return true;
}

}  // namespace app
