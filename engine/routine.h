// Frame-stepped routines as C++20 coroutines.
//
//   engine::Routine Blink(int n) {
//       for (int i = 0; i < n; ++i) co_await engine::NextFrame{};
//       co_await engine::WaitSeconds{0.5};
//       co_await Other();            // a nested routine: runs at once, resumes us when it ends
//       co_await task;               // anything with bool MoveNext(): polled once a frame until false
//   }
//   Coroutine c = component->StartCoroutine(Blink(3));   // the first step runs before this returns
//
// A routine's frame keeps its parameters, so pass what it needs as parameters: a coroutine lambda's
// captures live in the lambda object, which is usually gone before the routine's second step.
// A started routine belongs to its component and stops when the component is destroyed. An exception
// that leaves a nested routine comes out of its co_await in the caller; one that leaves the outermost
// routine is logged and ends that routine only.
#pragma once

#include <concepts>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

class Component;
class Player;

// What a routine can wait for.
struct NextFrame {};
struct WaitFrames {
    int frames;
};
// Scaled game time, and never less than one frame.
struct WaitSeconds {
    double seconds;
};
struct EndOfFrame {};

// The enumerator protocol: MoveNext() answers true while the work is still running.
template <class T>
concept Enumerator = requires(T& t) {
    { t.MoveNext() } -> std::convertible_to<bool>;
};

namespace detail {

enum class Wait { None, Frames, EndOfFrame, Routine, Poll };

struct RoutineTask;

struct RoutinePromiseBase {
    RoutineTask* task = nullptr;
    std::coroutine_handle<> continuation;
    std::exception_ptr error;
};

// Set by the frame loop; the awaiters read them to know when to resume.
long CurrentFrame();
double CurrentTime();
bool InEndOfFramePhase();

}  // namespace detail

class Routine;
class Coroutine;

namespace detail {
struct RoutineTask {
    std::coroutine_handle<> root;
    std::coroutine_handle<> leaf;  // the innermost suspended routine: the one to resume
    Component* owner = nullptr;
    Wait wait = Wait::None;
    long frame = 0;   // resume no earlier than this frame
    double time = 0;  // ... and no earlier than this scaled time
    std::shared_ptr<RoutineTask> other;
    std::function<bool()> poll;
    bool done = false;
    bool running = false;
    bool stopRequested = false;
    void Destroy();
    ~RoutineTask() { Destroy(); }
};
}  // namespace detail

class Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    explicit operator bool() const { return static_cast<bool>(handle_); }
    Handle Release() { return std::exchange(handle_, {}); }

  private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;

  public:
    struct promise_type : detail::RoutinePromiseBase {
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept {
                auto next = h.promise().continuation;
                return next ? next : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        struct Suspend {
            detail::Wait wait;
            long frames;
            double seconds;
            bool ready;
            bool await_ready() const noexcept { return ready; }
            void await_suspend(Handle h) const noexcept {
                auto* task = h.promise().task;
                task->leaf = h;
                task->wait = wait;
                task->time = detail::CurrentTime() + seconds;
                task->frame = detail::CurrentFrame() + frames;
            }
            void await_resume() const noexcept {}
        };
        Suspend await_transform(NextFrame) { return {detail::Wait::Frames, 1, 0, false}; }
        Suspend await_transform(WaitFrames w) { return {detail::Wait::Frames, w.frames, 0, w.frames <= 0}; }
        Suspend await_transform(WaitSeconds w) { return {detail::Wait::Frames, 1, w.seconds, false}; }
        Suspend await_transform(EndOfFrame) {
            return {detail::Wait::EndOfFrame, detail::InEndOfFramePhase() ? 1 : 0, 0, false};
        }

        // Owns the nested routine's frame for as long as the caller waits in it.
        struct Nested {
            Handle child;
            explicit Nested(Handle h) : child(h) {}
            Nested(Nested&& other) noexcept : child(std::exchange(other.child, {})) {}
            Nested& operator=(Nested&&) = delete;
            ~Nested() {
                if (child) child.destroy();
            }
            bool await_ready() const noexcept { return !child; }
            std::coroutine_handle<> await_suspend(Handle parent) noexcept {
                auto& p = child.promise();
                p.task = parent.promise().task;
                p.continuation = parent;
                return child;
            }
            void await_resume() {
                if (child && child.promise().error) std::rethrow_exception(child.promise().error);
            }
        };
        Nested await_transform(Routine&& child);

        struct OnTask {
            std::shared_ptr<detail::RoutineTask> other;
            bool await_ready() const noexcept { return !other || other->done; }
            void await_suspend(Handle h) const noexcept {
                auto* task = h.promise().task;
                task->leaf = h;
                task->wait = detail::Wait::Routine;
                task->other = other;
                task->frame = detail::CurrentFrame();
            }
            void await_resume() const noexcept {}
        };
        OnTask await_transform(const Coroutine& started);

        struct Poll {
            std::function<bool()> moveNext;
            bool await_ready() { return !moveNext(); }
            void await_suspend(Handle h) {
                auto* task = h.promise().task;
                task->leaf = h;
                task->wait = detail::Wait::Poll;
                task->poll = std::move(moveNext);
                task->frame = detail::CurrentFrame() + 1;
            }
            void await_resume() const noexcept {}
        };
        // The object must outlive the wait; hand over a shared_ptr when it might not.
        template <Enumerator T>
        requires(!std::same_as<std::remove_cv_t<T>, Coroutine>) Poll await_transform(T& work) {
            return {[&work] { return static_cast<bool>(work.MoveNext()); }};
        }
        template <Enumerator T>
        Poll await_transform(const std::shared_ptr<T>& work) {
            return {[work] { return static_cast<bool>(work->MoveNext()); }};
        }
    };
};

// A started routine: another routine may wait for it, and its owner may stop it.
class Coroutine {
  public:
    Coroutine() = default;
    explicit Coroutine(std::shared_ptr<detail::RoutineTask> task) : task_(std::move(task)) {}
    // True once the routine has ended, failed or been stopped (and for an empty handle).
    bool IsDone() const { return !task_ || task_->done; }
    // The enumerator protocol, so plain code can poll a started routine too.
    bool MoveNext() const { return !IsDone(); }
    const std::shared_ptr<detail::RoutineTask>& task() const { return task_; }

  private:
    std::shared_ptr<detail::RoutineTask> task_;
};

inline Routine::promise_type::Nested Routine::promise_type::await_transform(Routine&& child) {
    return Nested(child.Release());
}

inline Routine::promise_type::OnTask Routine::promise_type::await_transform(const Coroutine& started) {
    return {started.task()};
}

}  // namespace engine
