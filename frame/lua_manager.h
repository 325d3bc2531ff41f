// LuaManager: the Lua host. It owns the one Lua state, the script file reader, the frame beats and
// the collection thread that takes one incremental collection step while the engine renders a frame.
//
// Render-synchronised collection: the frame-begin hook releases the step semaphore, the collection
// thread takes one step and releases the done semaphore, the frame-end hook waits for it. In between
// only the collection thread touches the state. When the thread has ended (a finalizer failed), the
// frame end takes the step on the main thread instead and never waits.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "binding/frame_beats.h"
#include "binding/lua_state.h"
#include "core/base.h"
#include "engine/object.h"
#include "frame/lua_loader.h"

namespace frame {

// A counting semaphore with a maximum: a release at the maximum is skipped, not an error.
class LuaSemaphore {
  public:
    explicit LuaSemaphore(int initial = 0, int maximum = 1) : count_(initial), max_(maximum) {}
    // False when the count was already at its maximum.
    bool Release();
    void Wait();
    int count() const;

  private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    int count_;
    const int max_;
};

class LuaManager : public core::Manager {
  public:
    void Awake() override;
    void OnDestroy() override;

    // Creates the state and opens the native modules; a state that exists is shut down first.
    void InitStart();
    // Starts the state: waiting coroutines, search paths, the binding layer's start script, frame beats,
    // render hooks, collection thread. Throws when there is no state.
    void InitStart1();
    // Runs a file found through the reader; its first result as T.
    template <class T>
    std::optional<T> DoFile(const std::string& fileName) {
        return Require().DoFile<T>(fileName);
    }
    void DoFile(const std::string& fileName) { Require().DoFile(fileName); }
    // A full collection cycle.
    void LuaGC();
    // One incremental collection step (step size 0).
    void LuaGCStep();
    // Shuts the state down; each step skips what does not exist.
    void DestroyLua();

    binding::LuaState* lua() const { return lua_.get(); }
    LuaLoader* loader() const { return loader_.get(); }
    binding::FrameBeats* loop() const { return loop_.get(); }
    bool HasLuaState() const { return lua_ != nullptr; }
    // Steps taken since the state was created (on either thread).
    std::uint64_t collectionSteps() const { return steps_.load(); }
    // Whether the collection thread is running.
    bool collectionThreadAlive() const;

  private:
    binding::LuaState& Require();
    void LuaGCMainThreadBegin();
    void LuaGCMainThreadEnd();
    void LuaGCThread();
    void InstallEventDispatch(bool install);

    std::unique_ptr<binding::LuaState> lua_;
    std::unique_ptr<LuaLoader> loader_;
    engine::Ref<binding::FrameBeats> loop_;
    std::thread gcThread_;
    std::atomic<bool> gcRunning_{false};                // the thread reference: cleared to stop the loop
    std::atomic<bool> gcFailed_{false};                 // set by the thread when a step failed and it ends
    bool gcEnded_ = false;                              // main thread: the failed thread was joined
    std::unique_ptr<LuaSemaphore> mainThreadSemaphore;  // done: released after each step
    std::unique_ptr<LuaSemaphore> gcThreadSemaphore;    // step: released at frame begin
    int beginHook_ = 0;
    int endHook_ = 0;
    bool windowOpen_ = false;
    std::atomic<std::uint64_t> steps_{0};
};

}  // namespace frame
