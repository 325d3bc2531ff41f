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

#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/clock.h"
#include "engine/object.h"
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
    // Every object, in creation order. A list: destroying one object costs the same however many there
    // are, and leaves the places of the others as they were.
    const std::list<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    void Register(Component* component, unsigned callbacks);
    void QueueDestroy(Object* object);
    // The object with its components and then its children (each subtree in sibling order), depth
    // first without recursion, so a hierarchy of any depth can go. An object already being destroyed
    // is left to the call that destroys it.
    void DestroyNow(GameObject* object);
    void DestroyNow(Component* component);
    // What a single-mode scene load takes away: every object whose root is not marked to survive scene
    // loads, destroyed now in creation order.
    void DestroySceneObjects();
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
    void DestroyComponentsOf(GameObject* object);
    void Forget(GameObject* object);
    void DestroyAll();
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

    std::list<std::unique_ptr<GameObject>> objects_;
    // The next place of a walk over objects_ that destroys as it goes, which Forget moves on.
    std::list<std::unique_ptr<GameObject>>::iterator* cursor_ = nullptr;
    std::vector<Component*> lists_[kListCount];
    std::vector<Component*> pendingStart_;  // a component's place is its startSlot_
    // Handles, so an entry destroyed before its turn reads as null and needs no search to take out.
    std::vector<Ref<Object>> destroyQueue_;
    std::vector<std::shared_ptr<detail::RoutineTask>> tasks_;
};

}  // namespace engine
