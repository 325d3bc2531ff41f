#include "frame/end_run.h"

#include "engine/player.h"
#include "resources/resource_manager.h"

namespace frame {

void EndRun(engine::Player& player) {
    player.Shutdown();
    res::ResourceManager::ReleaseCaches();
}

}  // namespace frame
