/*
 * Runs the Lua state from creation to shutdown and keeps its garbage collection in step with
 * rendering. InitStart creates the state, InitStart1 starts it along with the frame beats, hooks
 * and collection thread, and DestroyLua takes all of it down. In each frame the begin hook opens
 * the collection window and the end hook closes it, with the two semaphores passing the state to
 * the thread and back. Events from the event manager are forwarded to the Lua function
 * "EVTM.dispatch".
 */
#include "frame/lua_manager.h"

#include <any>
#include <stdexcept>
#include <string_view>

#include "binding/lua_coroutines.h"
#include "binding/native_modules.h"
#include "core/app_facade.h"
#include "core/event_manager.h"
#include "core/script_value.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render_hooks.h"

namespace frame {

bool LuaSemaphore::Release() {
    std::lock_guard lock(mutex_);
    if (count_ >= max_) return false;
    ++count_;
    cv_.notify_one();
    return true;
}

void LuaSemaphore::Wait() {
    std::unique_lock lock(mutex_);
    // The condition covers spurious wake-ups and also lets a release that came before the wait
    // count.
    cv_.wait(lock, [this] { return count_ > 0; });
    --count_;
}

int LuaSemaphore::count() const {
    std::lock_guard lock(mutex_);
    return count_;
}

void LuaManager::Awake() {
    // The lambda reads lua_ when called, so the reader follows the state when InitStart replaces
    // it.
    loader_ = std::make_unique<LuaLoader>([this] { return lua_.get(); });
}

void LuaManager::OnDestroy() {
    DestroyLua();
}

binding::LuaState& LuaManager::Require() {
    if (!lua_) throw std::runtime_error("the Lua manager holds no Lua state");
    return *lua_;
}

void LuaManager::InitStart() {
    if (lua_) DestroyLua();
    lua_ = std::make_unique<binding::LuaState>();
    binding::OpenNativeModules(lua_->L());
    lua_settop(lua_->L(), 0);
    lua_->SetGlobal("MULTI_THREAD_LUA_GC", true);
    steps_ = 0;
    InstallEventDispatch(true);
}

void LuaManager::InitStart1() {
    binding::LuaState& state = Require();
    binding::RegisterWaitingCoroutines(state, this);
    std::string root = loader_->is64Platform ? "Lua64" : "Lua";
    loader_->AddSearchPath(binding::MakeSearchEntry(root));
    loader_->AddSearchPath(binding::MakeSearchEntry(root + "/" + binding::kScriptFolder));
    binding::StartState(state);

    // The beats, hooks and thread are created only where absent, so a second call does not double
    // them; the beats are still pointed at the current state.
    if (!loop_) loop_ = gameObject()->AddComponent<binding::FrameBeats>();
    loop_->SetState(&state);

    if (!beginHook_) beginHook_ = engine::RenderHooks::AddFrameBegin([this] { LuaGCMainThreadBegin(); });
    if (!endHook_) endHook_ = engine::RenderHooks::AddFrameEnd([this] { LuaGCMainThreadEnd(); });

    // After a failed thread was joined, gcEnded_ blocks a new one until DestroyLua clears it, and
    // the main thread takes the steps meanwhile.
    if (!gcThread_.joinable() && !gcEnded_) {
        mainThreadSemaphore = std::make_unique<LuaSemaphore>(0, 1);
        gcThreadSemaphore = std::make_unique<LuaSemaphore>(0, 1);
        // The semaphores and this flag must be set before the thread starts, because its loop
        // tests the flag first and would end at once.
        gcRunning_ = true;
        gcFailed_ = false;
        gcThread_ = std::thread([this] { LuaGCThread(); });
    }
}

void LuaManager::LuaGC() {
    Require().Collect();
}

void LuaManager::LuaGCStep() {
    Require().CollectStep();
    ++steps_;
}

void LuaManager::LuaGCThread() {
    while (gcRunning_.load()) {
        gcThreadSemaphore->Wait();
        // DestroyLua also wakes the thread, after clearing the flag; it must then leave without
        // taking a step.
        if (!gcRunning_.load()) break;
        try {
            LuaGCStep();
        } catch (const std::exception& e) {
            // Logged from this thread, so delivered at the frame's end; the main thread steps from now on.
            engine::Debug::LogError(std::string("Lua collection thread ended: ") + e.what());
            // Set before the release, because the frame end reads it right after its wait. In the
            // other order it could miss the failure and wait in the next frame for a thread that
            // has ended.
            gcFailed_ = true;
            mainThreadSemaphore->Release();
            return;
        }
        mainThreadSemaphore->Release();
    }
}

// A thread that has failed but is not yet joined still counts as alive, so the frame end consumes
// its last release and joins it.
bool LuaManager::collectionThreadAlive() const {
    return gcThread_.joinable() && !gcEnded_;
}

void LuaManager::LuaGCMainThreadBegin() {
    if (!lua_) return;
    windowOpen_ = true;
    lua_->SetCollectionWindow(true);
    if (collectionThreadAlive()) gcThreadSemaphore->Release();
}

void LuaManager::LuaGCMainThreadEnd() {
    // Skips a frame end whose begin did not open the window, since no step was released to wait
    // for.
    if (!lua_ || !windowOpen_) return;
    if (collectionThreadAlive()) {
        // The thread releases the done semaphore after each step, also after one that failed.
        mainThreadSemaphore->Wait();
        if (gcFailed_) {
            gcThread_.join();
            gcEnded_ = true;
        }
    } else {
        try {
            LuaGCStep();
        } catch (const std::exception& e) {
            engine::Debug::LogError(std::string("Lua collection step failed: ") + e.what());
        }
    }
    windowOpen_ = false;
    lua_->SetCollectionWindow(false);
}

void LuaManager::InstallEventDispatch(bool install) {
    core::EventManager* events = nullptr;
    try {
        events = core::AppFacade::Instance()->eventManager();
    } catch (const std::exception&) {
        return;  // no event manager of that type is registered
    }
    if (!events) return;
    if (!install) {
        events->SetScriptDispatcher(nullptr);
        return;
    }
    events->SetScriptDispatcher([this](const core::EventManager::EventKey& key, const std::any& param) {
        // An event that arrives while there is no state is dropped.
        if (!lua_) return;
        binding::Object value = core::ToScriptValue(param);
        if (auto* id = std::get_if<int32_t>(&key))
            lua_->Call("EVTM.dispatch", *id, value);
        else
            lua_->Call("EVTM.dispatch", std::get<std::string_view>(key), value);
    });
}

// The order matters: hooks go first so that no frame releases another step, the thread is joined
// before the semaphores it uses are freed, and the state goes after the thread and the beats that
// work on it.
void LuaManager::DestroyLua() {
    // 1. Render hooks.
    if (beginHook_) engine::RenderHooks::Remove(beginHook_);
    if (endHook_) engine::RenderHooks::Remove(endHook_);
    beginHook_ = endHook_ = 0;
    // 2. The collection thread: it is waiting for a step, so one release wakes it to see the stop.
    if (gcThread_.joinable()) {
        gcRunning_ = false;
        gcThreadSemaphore->Release();
        // If a step is under way, the join waits for it to finish, so the state is not freed
        // beneath it.
        gcThread_.join();
    }
    gcEnded_ = false;
    gcFailed_ = false;
    // 3. The semaphores.
    mainThreadSemaphore.reset();
    gcThreadSemaphore.reset();
    // 4. The frame beats.
    if (binding::FrameBeats* beats = loop_.get()) {
        beats->Shutdown();
        engine::Destroy(beats);
    }
    loop_ = nullptr;
    // 5. The state.
    if (lua_) InstallEventDispatch(false);
    windowOpen_ = false;
    lua_.reset();
    // 6. The waiting Lua functions.
    StopAllCoroutines();
}

}  // namespace frame
