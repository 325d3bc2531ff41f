// The demo's render scene as the packed demo package carries it: the scene "demo" of the bundle
// render/demo.orvex.orvex3d, which the demo's scripts load.
#pragma once

#include <memory>

#include "engine/asset_bundle.h"
#include "engine/scene_manager.h"
#include "frame/component_registry.h"

namespace apptest {

inline constexpr const char* kDemoRenderBundle = "render/demo.orvex.orvex3d";

// Opens the bundle and asks for its scene, additively, so it is there from the next frame on; null
// (with the reason in the log) when the bundle does not open.
inline std::shared_ptr<engine::AssetBundle> LoadDemoScene() {
    frame::RegisterSceneComponentTypes();
    auto bundle = engine::AssetBundle::LoadFromFile(
        std::string(VANDREL_DEMO_DIR "/package/assets/data/") + kDemoRenderBundle, 0, -1, kDemoRenderBundle);
    if (bundle) engine::SceneManager::LoadScene("demo", engine::LoadSceneMode::Additive);
    return bundle;
}

}  // namespace apptest
