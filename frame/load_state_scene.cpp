#include "engine/scene_manager.h"
#include "frame/ctrl.h"

namespace frame {

void LoadStateScene(const std::string& path) {
    // The resource manager's synchronous scene load takes this place once it exists:
    //   AppFacade::Instance()->resourceManager()->LoadScene(path, false);
    engine::SceneManager::LoadScene(path, engine::LoadSceneMode::Single);
}

}  // namespace frame
