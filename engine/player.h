// Player: the frame loop. It owns every game object, component and started routine.
//
// One frame (Step), in this order:
//   messages sent from other threads, pending scene loads, first-frame callbacks (Start);
//   physics steps (FixedUpdate, fixed time step); Update (components in attach order); routines;
//   LateUpdate; render (frame-begin hooks, render steps, frame-end hooks); OnGUI (while the GUI is shown);
//   end-of-frame routines; deferred destroys; log messages queued by other threads.
// Only one Player exists at a time; the engine's static calls (GameObject::Create, SceneManager, ...)
// reach the current one.
#pragma once

#include <memory>
#include <vector>

#include "engine/clock.h"
#include "engine/routine.h"

namespace engine {

class Component;
class GameObject;
class Object;

class Player {
  public:
    // Without a clock the machine's monotonic clock is used.
    explicit Player(std::shared_ptr<Clock> clock = nullptr);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // The running player, or null.
    static Player* Current();

    // Runs one frame.
    void Step();
    // Runs frames until the application quits or maxFrames frames have run (negative: no limit), paced
    // by Application::targetFrameRate, then shuts down. Returns the number of frames run.
    long Run(long maxFrames = -1);
    // Quit callbacks on every component, then every object destroyed. Runs once.
    void Shutdown();

    // Focus and pause notifications from the platform, delivered to every component.
    void SetFocus(bool focus);
    void SetPause(bool pause);

    Clock& clock() { return *clock_; }
    bool inEndOfFrame() const { return inEndOfFrame_; }

    // Used by the engine's own units.
    GameObject* CreateObject(std::string name);
    GameObject* FindObject(std::string_view name) const;
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    void Register(Component* component, unsigned callbacks);
    void QueueDestroy(Object* object);
    void DestroyNow(GameObject* object);
    void DestroyNow(Component* component);
    Coroutine StartRoutine(Component* owner, Routine routine);
    void StopRoutine(const Coroutine& coroutine);
    void StopRoutines(Component* owner);

  private:
    enum List { kAll, kUpdate, kFixed, kLate, kGui, kListCount };

    void RunStarts();
    void RunRoutines();
    void RunEndOfFrameRoutines();
    void RunDestroys();
    void Resume(const std::shared_ptr<detail::RoutineTask>& task);
    void Unlist(Component* component);
    void Compact();
    template <class Call>
    void ForEachComponent(const char* what, Call call);
    template <class Call>
    void RunList(List list, const char* what, Call call);

    std::shared_ptr<Clock> clock_;
    double lastNow_ = 0;
    double fixedAccumulator_ = 0;
    long frame_ = 0;
    bool inEndOfFrame_ = false;
    bool shutDown_ = false;
    bool needsCompact_ = false;

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> lists_[kListCount];
    std::vector<Component*> pendingStart_;
    std::vector<Object*> destroyQueue_;
    std::vector<std::shared_ptr<detail::RoutineTask>> tasks_;
};

}  // namespace engine
