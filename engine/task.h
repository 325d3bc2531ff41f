// Task: the outcome of an outside SDK's asynchronous operation: running, then completed with a result,
// faulted with a list of errors, or cancelled. Continuations run once the task has ended, where the
// caller asks: on the thread that ends it (ContinueInline), on a thread-pool thread (ContinueWith), or
// on the main thread at the start of the next frame (ContinueWithOnMainThread).
//
// A TaskSource ends its task once; later ends are ignored. A Task is a handle to shared state: copies
// see the same task, and an empty Task (no state) stands for a missing one.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/messages.h"
#include "engine/thread_pool.h"

namespace engine {

enum class TaskStatus { Running, RanToCompletion, Faulted, Canceled };

// One error of a faulted task. errorCode names the push-messaging SDK's error code when the error is one
// of that SDK's own; inner holds the errors of an aggregate (then message is the aggregate's).
struct TaskError {
    std::string message;
    std::optional<std::string> errorCode;
    std::vector<TaskError> inner;
};

// The errors with every aggregate replaced by its inner errors, depth first.
inline void FlattenTaskErrors(const std::vector<TaskError>& errors, std::vector<TaskError>& out) {
    for (const TaskError& e : errors) {
        if (e.inner.empty())
            out.push_back(e);
        else
            FlattenTaskErrors(e.inner, out);
    }
}

struct NoResult {};

template <class T = NoResult>
class Task {
  public:
    using Continuation = std::function<void(const Task&)>;

    Task() = default;
    explicit operator bool() const { return static_cast<bool>(s_); }

    TaskStatus Status() const {
        std::lock_guard lock(s_->mutex);
        return s_->status;
    }
    bool IsCompleted() const { return Status() != TaskStatus::Running; }  // ended, in any way
    bool IsCompletedSuccessfully() const { return Status() == TaskStatus::RanToCompletion; }
    bool IsFaulted() const { return Status() == TaskStatus::Faulted; }
    bool IsCanceled() const { return Status() == TaskStatus::Canceled; }

    // The result of a task that ran to completion; otherwise raises std::runtime_error with the first
    // error's message (or "the task was cancelled" / "the task is still running").
    T Result() const {
        std::lock_guard lock(s_->mutex);
        if (s_->status == TaskStatus::RanToCompletion) return *s_->result;
        if (s_->status == TaskStatus::Faulted) {
            std::vector<TaskError> flat;
            FlattenTaskErrors(s_->errors, flat);
            throw std::runtime_error(flat.empty() ? std::string("the task faulted") : flat.front().message);
        }
        throw std::runtime_error(s_->status == TaskStatus::Canceled ? "the task was cancelled"
                                                                    : "the task is still running");
    }
    std::vector<TaskError> Errors() const {
        std::lock_guard lock(s_->mutex);
        return s_->errors;
    }
    std::vector<TaskError> FlattenedErrors() const {
        std::vector<TaskError> flat;
        FlattenTaskErrors(Errors(), flat);
        return flat;
    }

    // On the thread that ends the task, or at once on this thread when it has ended.
    void ContinueInline(Continuation next) const { Then(std::move(next)); }
    // On a thread-pool thread.
    void ContinueWith(Continuation next) const {
        Then([next = std::move(next)](const Task& t) {
            ThreadPool::QueueUserWorkItem([next, t] { next(t); });
        });
    }
    // On the main thread, at the start of the next frame.
    void ContinueWithOnMainThread(Continuation next) const {
        Then([next = std::move(next)](const Task& t) { RunOnMainThread([next, t] { next(t); }); });
    }

  private:
    template <class>
    friend class TaskSource;
    struct State {
        std::mutex mutex;
        TaskStatus status = TaskStatus::Running;
        std::optional<T> result;
        std::vector<TaskError> errors;
        std::vector<Continuation> continuations;
    };
    explicit Task(std::shared_ptr<State> s) : s_(std::move(s)) {}

    void Then(Continuation next) const {
        {
            std::lock_guard lock(s_->mutex);
            if (s_->status == TaskStatus::Running) {
                s_->continuations.push_back(std::move(next));
                return;
            }
        }
        next(*this);
    }

    std::shared_ptr<State> s_;
};

template <class T = NoResult>
class TaskSource {
  public:
    TaskSource() : s_(std::make_shared<typename Task<T>::State>()) {}
    Task<T> task() const { return Task<T>(s_); }

    bool SetResult(T result) {
        return End([&](auto& s) {
            s.status = TaskStatus::RanToCompletion;
            s.result = std::move(result);
        });
    }
    bool SetErrors(std::vector<TaskError> errors) {
        return End([&](auto& s) {
            s.status = TaskStatus::Faulted;
            s.errors = std::move(errors);
        });
    }
    bool SetCanceled() {
        return End([](auto& s) { s.status = TaskStatus::Canceled; });
    }

  private:
    template <class F>
    bool End(F set) {
        std::vector<typename Task<T>::Continuation> next;
        {
            std::lock_guard lock(s_->mutex);
            if (s_->status != TaskStatus::Running) return false;
            set(*s_);
            next.swap(s_->continuations);
        }
        Task<T> t(s_);
        for (auto& n : next) n(t);
        return true;
    }
    std::shared_ptr<typename Task<T>::State> s_;
};

// A task that has already ended.
template <class T>
Task<T> CompletedTask(T result) {
    TaskSource<T> source;
    source.SetResult(std::move(result));
    return source.task();
}
inline Task<> CompletedTask() {
    return CompletedTask(NoResult{});
}
template <class T = NoResult>
Task<T> FaultedTask(std::vector<TaskError> errors) {
    TaskSource<T> source;
    source.SetErrors(std::move(errors));
    return source.task();
}

}  // namespace engine
