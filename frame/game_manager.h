// GameManager: the manager that runs the game-state controller and forwards the application's focus,
// pause, quit and scene-loaded notifications to the scripts.
#pragma once

#include <memory>
#include <string>

#include "core/base.h"
#include "engine/scene_manager.h"
#include "frame/ctrl.h"
#include "frame/proc.h"

namespace frame {

class GameManager : public core::Manager {
  public:
    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void OnApplicationFocus(bool focus) override;
    void OnApplicationPause(bool pause) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

    // Switches to the next state; std::invalid_argument for none, before anything changes.
    engine::Coroutine ChangeState(std::shared_ptr<Proc> next);
    Proc* CurrentState() const { return mCtrl ? mCtrl->CurrProc() : nullptr; }
    // The current state's type, or "" when there is none.
    std::string CurrentStateName() const;

    Ctrl& ctrl() { return *mCtrl; }

  private:
    void OnSceneLoaded(const engine::Scene& scene, engine::LoadSceneMode mode);

    std::unique_ptr<Ctrl> mCtrl;
    int sceneLoadedHook_ = 0;
};

}  // namespace frame
