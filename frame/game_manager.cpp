#include "frame/game_manager.h"

#include <stdexcept>

#include "core/app_facade.h"
#include "engine/log.h"
#include "engine/screen.h"
#include "frame/lua_manager.h"

namespace frame {

namespace {
// The Lua state of the registered Lua manager, while it holds one. Its Call skips a missing function
// silently and raises a Lua error as an exception of the call, which ends only this callback.
binding::LuaState* LuaWithState() {
    LuaManager* lua = core::AppFacade::Instance()->luaManager();
    return lua && lua->HasLuaState() ? lua->lua() : nullptr;
}
}  // namespace

void GameManager::Awake() {
    engine::Screen::SetSleepTimeout(engine::SleepTimeout::NeverSleep);
    mCtrl = std::make_unique<Ctrl>();
    sceneLoadedHook_ = engine::SceneManager::AddSceneLoaded(
        [this](const engine::Scene& scene, engine::LoadSceneMode mode) { OnSceneLoaded(scene, mode); });
}

void GameManager::Update() {
    core::Manager::Update();
    mCtrl->process();
}

void GameManager::FixedUpdate() {
    mCtrl->fixedUpdate();
}

void GameManager::OnApplicationFocus(bool focus) {
    if (auto* lua = LuaWithState()) lua->Call("CSCall_OnApplicationFocus", focus);
}

void GameManager::OnApplicationPause(bool pause) {
    if (auto* lua = LuaWithState()) lua->Call("CSCall_OnApplicationPause", pause);
}

void GameManager::OnApplicationQuit() {
    core::AppFacade::isShuttingDown = true;
    if (auto* lua = LuaWithState()) lua->Call("CSCall_OnApplicationQuit");
}

void GameManager::OnSceneLoaded(const engine::Scene& scene, engine::LoadSceneMode) {
    if (auto* lua = LuaWithState()) lua->Call("OnLevelWasLoaded", scene.name);
}

void GameManager::OnDestroy() {
    engine::SceneManager::RemoveSceneLoaded(sceneLoadedHook_);
    engine::Debug::Log("~GameManager was destroyed");
}

engine::Coroutine GameManager::ChangeState(std::shared_ptr<Proc> next) {
    if (!next) throw std::invalid_argument("ChangeState needs a state");
    return mCtrl->changeProc(std::move(next));
}

std::string GameManager::CurrentStateName() const {
    Proc* current = CurrentState();
    return current ? current->type() : "";
}

}  // namespace frame
