/*
 * Loads a state's scene through the resource manager when there is one, and otherwise directly
 * through the engine in Single mode.
 */
#include "core/app_facade.h"
#include "engine/scene_manager.h"
#include "frame/ctrl.h"
#include "resources/resource_manager.h"

namespace frame {

void LoadStateScene(const std::string& path) {
    if (auto* resources = core::AppFacade::Instance()->resourceManager()) {
        resources->LoadScene(path, false);
    } else {
        engine::SceneManager::LoadScene(path, engine::LoadSceneMode::Single);
    }
}

}  // namespace frame
