// The end of a run, written down in the order it must happen, so that nothing is left to the order
// in which the process destroys its statics.
#pragma once

#include <chrono>

namespace engine {
class Player;
}

namespace frame {

// Ends the run, in this order:
//  1. The player's shutdown. Every component's OnApplicationQuit: the game manager sets
//     AppFacade::isShuttingDown and, while the Lua state exists, calls "CSCall_OnApplicationQuit".
//     Then every object is destroyed in creation order, the "GameManager" object first with its
//     components in attach order: Main, then the managers in the order start-up attached them (the
//     atlas manager destroys its atlases, the Lua manager disposes the Lua state, the network manager
//     closes its channels without calling the scripts, the game manager unhooks its scene-loaded
//     callback and logs "~GameManager was destroyed", the thread manager cancels its jobs).
//  2. The resource caches emptied (ResourceManager::ReleaseCaches): the bundles, scene bundles among
//     them, withdraw their scenes from the scene manager, which is still there.
//  3. The thread-pool tasks still queued or running (the Firebase dependency check's continuation,
//     which starts push messaging, gzip jobs) are waited for, up to kPoolWait, so that none reaches an
//     SDK stand-in or a registry while the process destroys its statics; a pool still busy then is
//     logged and left.
// A second call does nothing more.
void EndRun(engine::Player& player);
inline constexpr std::chrono::seconds kPoolWait{10};

}  // namespace frame
