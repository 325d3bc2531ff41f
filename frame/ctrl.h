// Ctrl: the game-state controller. It holds the current state and switches states with two frames
// between the old state's end and the new state's begin.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/routine.h"
#include "frame/proc.h"

namespace frame {

class Ctrl {
  public:
    using SceneLoader = std::function<void(const std::string& path)>;

    Proc* CurrProc() const { return _curProc.get(); }
    const std::shared_ptr<Proc>& CurrProcShared() const { return _curProc; }

    // The game manager's per-frame and per-physics-step calls.
    void process();
    void fixedUpdate();

    // Starts the switch routine on the component registered as "GameManager" and returns it; its first
    // step (ending the current state, loading the next state's scene) has run when this returns.
    engine::Coroutine changeProc(std::shared_ptr<Proc> next);
    // The switch routine, not started.
    engine::Routine doChangeProc(std::shared_ptr<Proc> next);

    // How a state's scene is loaded (by default: the resource manager's synchronous load).
    void SetSceneLoader(SceneLoader loader) { sceneLoader_ = std::move(loader); }

  private:
    void EndCurrent();

    std::shared_ptr<Proc> _curProc;
    SceneLoader sceneLoader_;
};

// Loads a state's scene through the resource manager (path unchanged, not additive).
void LoadStateScene(const std::string& path);

}  // namespace frame
