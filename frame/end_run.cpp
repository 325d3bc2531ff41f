/*
 * Shuts the player down first, then empties the resource caches, and last waits a limited time for
 * pool tasks, logging a warning if some remain.
 */
#include "frame/end_run.h"

#include "engine/log.h"
#include "engine/player.h"
#include "engine/thread_pool.h"
#include "resources/resource_manager.h"

namespace frame {

void EndRun(engine::Player& player) {
    player.Shutdown();
    res::ResourceManager::ReleaseCaches();
    if (!engine::ThreadPool::WaitIdle(kPoolWait))
        engine::Debug::LogWarning("thread-pool tasks still run after " + std::to_string(kPoolWait.count()) +
                                  " s; the run ends without them");
}

}  // namespace frame
