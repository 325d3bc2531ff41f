/*
 * Runs the engine frame by frame and tears down what it owns. Register files a component in the
 * lists its callbacks call for, and the phases of Step walk those lists. Callbacks may attach or
 * destroy components during a walk, so Unlist nulls entries in place, Compact closes the gaps
 * later, and queued destroys wait for RunDestroys. The queue, scene changes and shutdown all tear
 * objects down through DestroyNow. Exceptions from component callbacks and routines are logged
 * where they are called, so the frame goes on.
 */
#include "engine/player.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>

#include "engine/application.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/gui.h"
#include "engine/http_request.h"
#include "engine/log.h"
#include "engine/render_hooks.h"
#include "engine/scene_manager.h"
#include "engine/time.h"
#include "engine/transform.h"

namespace engine {

namespace detail {
// Declared here by hand, so these must match their definitions; a parameter type changed on one
// side fails at link time.
void SetFrameTimes(long frame, double unscaledDelta);
void SetInFixedStep(bool inStep);
void DeliverQueuedMessages();
void ResetScenes();
void RunPendingSceneLoads();
}  // namespace detail

namespace {
Player* current = nullptr;

void ReportError(const char* where) {
    Debug::LogCurrentException(where);
}
}  // namespace

namespace detail {
bool InEndOfFramePhase() {
    return current && current->inEndOfFrame();
}
}  // namespace detail

Player::Player(std::shared_ptr<Clock> clock)
    : clock_(clock ? std::move(clock) : std::make_shared<SteadyClock>()) {
    // Thrown before current is set. A constructor that throws runs no destructor, so the player
    // already running stays current.
    if (current) throw std::logic_error("only one Player may run at a time");
    current = this;
    Logger::SetMainThread();
    Time::Reset();
    Application::ClearQuit();
    lastNow_ = clock_->Now();
    detail::ResetScenes();
}

Player::~Player() {
    // Without Shutdown the objects still go through OnDisable and OnDestroy, but get no quit callback.
    DestroyAll();
    // Routines without an owner are not stopped by DestroyAll; they are let go here.
    tasks_.clear();
    Logger::DeliverQueued();
    // Cleared last, so that the callbacks and destructors run above still find this player through
    // Current().
    current = nullptr;
}

Player* Player::Current() {
    return current;
}

template <class Call>
void Player::RunList(List list, const char* what, Call call) {
    auto& entries = lists_[list];
    // The count is taken once and entries are read by index: a callback may attach a component,
    // which can move the vector's storage, and the new entry waits for a later pass. A component
    // destroyed meanwhile reads as null.
    const size_t n = entries.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = entries[i];
        if (!c || !c->enabled_ || !c->started_ || c->destroyPending_ || !c->gameObject_->activeInHierarchy_)
            continue;
        try {
            call(c);
        } catch (...) {
            ReportError(what);
        }
    }
}

void Player::Step() {
    frame_ += 1;
    double now = clock_->Now();
    // A clock that steps back gives a delta of zero: from 5.0 to 4.9 the frame lasts 0, not -0.1.
    detail::SetFrameTimes(frame_, std::max(0.0, now - lastNow_));
    lastNow_ = now;

    // These three steps come before RunStarts, so components they attach can get Start, and then
    // Update, in this same frame.
    detail::DeliverQueuedMessages();
    Http::Pump();  // handler callbacks of web requests run here, on the main thread
    detail::RunPendingSceneLoads();
    RunStarts();

    fixedAccumulator_ += Time::deltaTime();
    // With a fixedDeltaTime of 0.02 and a timeScale of 0.5 one step uses up 0.01: an accumulator
    // of 0.025 runs two steps and carries 0.005 over. The floor keeps the product from vanishing
    // at tiny scales. It is worked out before the loop, so a scale changed in FixedUpdate counts
    // from the next frame.
    const double fixed = Time::fixedDeltaTime() * std::max(Time::timeScale(), 1e-9);
    if (Time::timeScale() > 0) {
        while (fixedAccumulator_ >= fixed) {
            fixedAccumulator_ -= fixed;
            detail::SetInFixedStep(true);
            RunList(kFixed, "FixedUpdate", [](Component* c) { c->FixedUpdate(); });
            detail::SetInFixedStep(false);
        }
    }

    RunList(kUpdate, "Update", [](Component* c) { c->Update(); });
    RunRoutines();
    RunList(kLate, "LateUpdate", [](Component* c) { c->LateUpdate(); });
    // frame_ is already 1 in the first frame, so an interval of 3 renders frames 3, 6, 9 and so
    // on.
    if (frame_ % Application::renderFrameInterval() == 0) RenderHooks::RunFrame();
    if (GuiPass::Shown()) RunList(kGui, "OnGUI", [](Component* c) { c->OnGUI(); });
    RunEndOfFrameRoutines();
    RunDestroys();
    // Done only after both routine passes, which walk tasks_ by index and would skip entries if it
    // shrank under them.
    std::erase_if(tasks_, [](const auto& t) { return t->done; });
    Logger::DeliverQueued();
}

long Player::Run(long maxFrames) {
    long ran = 0;
    double next = clock_->Now();
    while (!Application::isQuitRequested() && (maxFrames < 0 || ran < maxFrames)) {
        Step();
        ++ran;
        int fps = Application::targetFrameRate();
        if (fps > 0) {
            // At 50 frames a second a frame due at 10.00 puts the next at 10.02. Finished at
            // 10.015, the loop sleeps until 10.02; finished at 10.05, next becomes 10.05, so lost
            // time is not made up by a burst of short frames.
            next += 1.0 / fps;
            double now = clock_->Now();
            if (next > now)
                clock_->SleepUntil(next);
            else
                next = now;
        }
    }
    Shutdown();
    return ran;
}

void Player::Shutdown() {
    if (shutDown_) return;
    // Set before the callbacks, so an OnApplicationQuit that calls Shutdown again returns at once.
    shutDown_ = true;
    ForEachComponent("OnApplicationQuit", [](Component* c) { c->OnApplicationQuit(); });
    DestroyAll();
    tasks_.clear();
    Compact();
    Logger::DeliverQueued();
}

template <class Call>
void Player::ForEachComponent(const char* what, Call call) {
    auto& all = lists_[kAll];
    // The size is read anew each round, so a component attached by a callback is called too.
    // Unlike RunList, this also reaches disabled, inactive and not yet started components.
    for (size_t i = 0; i < all.size(); ++i) {
        Component* c = all[i];
        if (!c) continue;
        try {
            call(c);
        } catch (...) {
            ReportError(what);
        }
    }
}

void Player::SetFocus(bool focus) {
    ForEachComponent("OnApplicationFocus", [focus](Component* c) { c->OnApplicationFocus(focus); });
}

void Player::SetPause(bool pause) {
    ForEachComponent("OnApplicationPause", [pause](Component* c) { c->OnApplicationPause(pause); });
}

GameObject* Player::CreateObject(std::string name) {
    objects_.push_back(std::unique_ptr<GameObject>(new GameObject(std::move(name))));
    GameObject* object = objects_.back().get();
    // List iterators stay valid while other elements come and go, so Forget can erase the object
    // without a search.
    object->entry_ = std::prev(objects_.end());
    object->scene_ = SceneManager::GetActiveScene().handle;
    return object;
}

GameObject* Player::FindObject(std::string_view name) const {
    // Among objects of the same name the oldest wins; one queued for destruction is no longer
    // found.
    for (auto& o : objects_)
        if (!o->destroyPending_ && o->name_ == name) return o.get();
    return nullptr;
}

void Player::Register(Component* c, unsigned callbacks) {
    auto add = [&](List list) {
        // The slot is the component's index in that list, which lets Unlist clear the entry
        // without a search.
        c->slots_[list] = static_cast<int>(lists_[list].size());
        lists_[list].push_back(c);
    };
    add(kAll);
    if (callbacks & Component::kUpdate) add(kUpdate);
    if (callbacks & Component::kFixedUpdate) add(kFixed);
    if (callbacks & Component::kLateUpdate) add(kLate);
    if (callbacks & Component::kOnGUI) add(kGui);
    // Components without a Start callback queue here as well: RunStarts is what sets started_, and
    // RunList passes over those that lack it.
    c->startSlot_ = static_cast<int>(pendingStart_.size());
    pendingStart_.push_back(c);
}

void Player::Unlist(Component* c) {
    for (int list = 0; list < kListCount; ++list) {
        if (c->slots_[list] >= 0) {
            lists_[list][c->slots_[list]] = nullptr;
            c->slots_[list] = -1;
            needsCompact_ = true;
        }
    }
    // A started component has already left the start list.
    if (c->startSlot_ >= 0) {
        pendingStart_[c->startSlot_] = nullptr;
        c->startSlot_ = -1;
    }
}

void Player::Compact() {
    if (!needsCompact_) return;
    needsCompact_ = false;
    for (int list = 0; list < kListCount; ++list) {
        auto& entries = lists_[list];
        // Entries keep their order and slots follow them: A, null, C becomes A, C, and C's slot
        // goes from 2 to 1.
        size_t out = 0;
        for (Component* c : entries) {
            if (!c) continue;
            c->slots_[list] = static_cast<int>(out);
            entries[out++] = c;
        }
        entries.resize(out);
    }
}

void Player::RunStarts() {
    if (pendingStart_.empty()) return;
    // By index over the entries present now: a Start may attach components (they start next frame) and
    // a destroyed component's entry is nulled in place (Unlist), so nothing here dangles.
    const size_t n = pendingStart_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = pendingStart_[i];
        if (!c || c->destroyPending_ || !c->enabled_ || !c->gameObject_->activeInHierarchy_) continue;
        // The entry and slot are cleared before Start runs, so a Start that destroys its own
        // component leaves Unlist nothing to clear here. With started_ already set, a Start that
        // throws is not tried again.
        pendingStart_[i] = nullptr;
        c->startSlot_ = -1;
        c->started_ = true;
        if (!(c->callbacks_ & Component::kStart)) continue;
        try {
            c->Start();
        } catch (...) {
            ReportError("Start");
        }
    }
    // Those still waiting (disabled, inactive, or attached by a Start) close up, keeping their order.
    size_t out = 0;
    for (Component* c : pendingStart_) {
        if (!c) continue;
        c->startSlot_ = static_cast<int>(out);
        pendingStart_[out++] = c;
    }
    pendingStart_.resize(out);
}

void Player::QueueDestroy(Object* object) {
    // The pending flags give an object at most one place in the queue. A null pointer fails all
    // three casts and is ignored.
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        if (go->destroyPending_) return;
        go->destroyPending_ = true;
    } else if (dynamic_cast<Transform*>(object)) {
        Debug::LogError("A transform cannot be destroyed on its own: destroy its game object instead");
        return;
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        if (c->destroyPending_) return;
        c->destroyPending_ = true;
    } else {
        return;
    }
    destroyQueue_.emplace_back(object);
}

void Player::RunDestroys() {
    // OnDestroy may destroy further objects; they go in this same pass. An entry destroyed before its
    // turn (with its parent, say) reads as null.
    for (size_t i = 0; i < destroyQueue_.size(); ++i) {
        // Read by index, since an OnDestroy that queues more can move the vector's storage.
        Object* object = destroyQueue_[i].get();
        if (!object) continue;
        if (auto* go = dynamic_cast<GameObject*>(object))
            DestroyNow(go);
        else if (auto* c = dynamic_cast<Component*>(object))
            DestroyNow(c);
    }
    destroyQueue_.clear();
    Compact();
}

void Player::DestroyNow(Component* c) {
    // Also set when the call did not come through the queue, so a QueueDestroy of this component
    // from its own callbacks does nothing.
    c->destroyPending_ = true;
    if (c->enableCalled_) {
        // Cleared before the call, so OnDisable does not run a second time for the same enable.
        c->enableCalled_ = false;
        try {
            c->OnDisable();
        } catch (...) {
            ReportError("OnDisable");
        }
    }
    if (c->awake_) {
        try {
            c->OnDestroy();
        } catch (...) {
            ReportError("OnDestroy");
        }
    }
    // Comes after OnDestroy, so routines started in that callback are stopped too.
    StopRoutines(c);
    Unlist(c);
    auto& owned = c->gameObject_->components_;
    auto it = std::find_if(owned.begin(), owned.end(), [c](auto& p) { return p.get() == c; });
    if (it != owned.end()) {
        // Moved out first, so the destructor runs at the end of this block, when the vector no
        // longer holds the entry.
        std::unique_ptr<Component> dying = std::move(*it);
        owned.erase(it);
    }
}

void Player::DestroyNow(GameObject* object) {
    if (object->destroying_) return;
    DestroyComponentsOf(object);
    if (object->transform_->childCount() == 0) {
        object->transform_->Detach();
        Forget(object);
        return;
    }
    // The objects whose teardown has begun, the deepest last: each goes once its children have gone.
    std::vector<GameObject*> open{object};
    // For A with children B and C, where B has a child D, components go in the order A, B, D, C,
    // and the objects themselves in the order D, B, C, A.
    while (!open.empty()) {
        GameObject* go = open.back();
        // The first child first; one whose teardown an outer call began is that call's to finish.
        GameObject* next = nullptr;
        // The children are read anew each round, because callbacks run in between may add, move or
        // destroy some.
        for (Transform* child : go->transform_->children()) {
            if (!child->gameObject()->destroying_) {
                next = child->gameObject();
                break;
            }
        }
        if (next) {
            DestroyComponentsOf(next);
            open.push_back(next);
            continue;
        }
        open.pop_back();
        go->transform_->Detach();
        Forget(go);
    }
}

void Player::DestroyComponentsOf(GameObject* go) {
    // Both marks precede the callbacks: the first hides the object from FindObject and
    // QueueDestroy, the second turns away a nested DestroyNow.
    go->destroyPending_ = true;
    go->destroying_ = true;
    while (!go->components_.empty()) DestroyNow(go->components_.front().get());
}

void Player::Forget(GameObject* go) {
    // A walk over the objects that destroys some keeps its place past the one that goes.
    if (cursor_ && *cursor_ == go->entry_) ++*cursor_;
    // Keeps the object alive through the erase, which still reads its entry_; its destructor then
    // runs with the object already off the list.
    std::unique_ptr<GameObject> dying = std::move(*go->entry_);
    objects_.erase(go->entry_);
}

void Player::DestroyAll() {
    while (!objects_.empty()) {
        // The front is fetched anew each time, since one teardown can take children along and an
        // OnDestroy can create objects, which go too.
        GameObject* first = objects_.front().get();
        if (first->destroying_) return;  // called from inside that object's teardown
        DestroyNow(first);
    }
}

void Player::DestroySceneObjects() {
    // Who goes is settled before anyone goes: a root's mark decides for its whole subtree.
    std::vector<const Transform*> todo;
    for (auto& o : objects_) {
        if (o->transform_->parent() || o->survives_) continue;
        todo.push_back(o->transform_.get());
        while (!todo.empty()) {
            const Transform* t = todo.back();
            todo.pop_back();
            t->gameObject()->leavesWithScene_ = true;
            todo.insert(todo.end(), t->children().begin(), t->children().end());
        }
    }
    // Every marked object goes, in creation order, here or with its parent; new objects made by an
    // OnDestroy are not marked and stay.
    for (auto it = objects_.begin(); it != objects_.end();) {
        GameObject* go = (it++)->get();
        if (!go->leavesWithScene_) continue;
        // The iterator already points at the next object, which may be a child that goes along
        // with this one. Forget then moves it past that child before the element is erased.
        cursor_ = &it;
        DestroyNow(go);
        cursor_ = nullptr;
    }
}

Coroutine Player::StartRoutine(Component* owner, Routine routine) {
    if (!routine) return Coroutine();
    auto task = std::make_shared<detail::RoutineTask>();
    auto handle = routine.Release();
    handle.promise().task = task.get();
    // Resume continues the leaf but reads completion and errors from the root; a new routine has
    // one handle for both.
    task->root = handle;
    task->leaf = handle;
    task->owner = owner;
    // Without an owner this entry is what keeps the routine going until it ends, is stopped, or
    // the player lets it go.
    tasks_.push_back(task);
    if (owner) {
        if (!owner->routines_)
            owner->routines_ = std::make_unique<std::vector<std::weak_ptr<detail::RoutineTask>>>();
        auto& mine = *owner->routines_;
        // Ended routines are dropped before the list would grow; growing doubles the room, so the
        // list stays within twice the routines still running.
        if (mine.size() == mine.capacity()) {
            std::erase_if(mine, [](const auto& t) { return t.expired() || t.lock()->done; });
            // With a full capacity of 4, three routines left give 6 > 4 and room for 8; two left
            // give 4, so the room stays.
            if (mine.size() * 2 > mine.capacity()) mine.reserve(mine.capacity() * 2);
        }
        mine.push_back(task);
    }
    // The body runs up to its first wait before this function returns. Both lists already hold the
    // task, so a stop requested from inside the body finds it.
    Resume(task);
    return Coroutine(task);
}

void Player::Resume(const std::shared_ptr<detail::RoutineTask>& task) {
    // The old wait is cleared before resuming, because the body sets its next one while it runs.
    task->wait = detail::Wait::None;
    task->other.reset();
    task->poll = nullptr;
    // A coroutine must not be destroyed while it executes. While this is set, the stop functions
    // only leave a request, which is honoured below once the body has suspended.
    task->running = true;
    task->leaf.resume();
    task->running = false;
    auto root = Routine::Handle::from_address(task->root.address());
    // Tested before the stop request, so a routine that asked to stop and then ended with an error
    // still has it reported.
    if (root.done()) {
        if (auto error = root.promise().error) {
            try {
                std::rethrow_exception(error);
            } catch (...) {
                ReportError("routine");
            }
        }
        task->Destroy();
    } else if (task->stopRequested) {
        task->Destroy();
    }
}

void Player::StopRoutine(const Coroutine& coroutine) {
    auto& task = coroutine.task();
    if (!task || task->done) return;
    if (task->running)
        task->stopRequested = true;
    else
        task->Destroy();
}

void Player::StopRoutines(Component* owner) {
    // By index: stopping a routine runs its frame's destructors, which may start another.
    if (!owner->routines_) return;
    for (size_t i = 0; i < owner->routines_->size(); ++i) {
        auto task = (*owner->routines_)[i].lock();
        if (!task || task->done) continue;
        if (task->running)
            task->stopRequested = true;
        else
            task->Destroy();
    }
}

void Player::RunRoutines() {
    // Routines started during this pass have already run their first stretch, so they wait for a
    // later one.
    const size_t n = tasks_.size();
    for (size_t i = 0; i < n; ++i) {
        // A copy of the pointer, since the resumed body may start routines and move the storage of
        // tasks_.
        auto task = tasks_[i];
        if (task->done) continue;
        bool ready = false;
        switch (task->wait) {
            case detail::Wait::Frames:
                // Both limits must be met: with frame 12 and time 3.5 the routine goes on in the
                // first frame from 12 on whose time has reached 3.5.
                ready = frame_ >= task->frame && Time::time() >= task->time;
                break;
            case detail::Wait::Routine:
                // If the awaited routine stands earlier in tasks_ and ends in this pass, the
                // waiter goes on in the same frame; if later, in the next.
                ready = !task->other || task->other->done;
                break;
            case detail::Wait::Poll:
                if (frame_ >= task->frame) {
                    try {
                        // A true result means keep waiting. A poll that throws ends its routine,
                        // as an error in the body would.
                        ready = !task->poll();
                    } catch (...) {
                        ReportError("routine");
                        task->Destroy();
                        continue;
                    }
                }
                break;
            case detail::Wait::None:
            // Left alone here; RunEndOfFrameRoutines resumes these.
            case detail::Wait::EndOfFrame:
                break;
        }
        if (ready) Resume(task);
    }
}

void Player::RunEndOfFrameRoutines() {
    inEndOfFrame_ = true;
    const size_t n = tasks_.size();
    for (size_t i = 0; i < n; ++i) {
        auto task = tasks_[i];
        // A routine that waits for the end of the frame again is not resumed twice in this pass,
        // as its index has gone by. One whose frame lies ahead is left for that frame.
        if (!task->done && task->wait == detail::Wait::EndOfFrame && task->frame <= frame_) Resume(task);
    }
    inEndOfFrame_ = false;
}

}  // namespace engine
