// Runs pieces of work each on a thread of its own and hands back a ThreadJob record to poll or wait on.
//
// Ids count from 0 per manager. A job is in the table from its start until it ends, fails or stops on
// cancellation. Work may take a std::stop_token and test it at its own points: Cancel is a cooperative
// stop request. Destroying the manager cancels every job and waits for their threads, so no job thread
// outlives it.
//
// Work that must run on the main thread (a script's function: the Lua state belongs to the main thread)
// is handed over with CallOnMainThread: the job's thread waits while the main thread runs the call at its
// next frame.
#pragma once

#include <any>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/base.h"
#include "core/thread_job.h"

namespace core {

class ThreadManager : public Manager {
  public:
    ThreadManager() = default;
    ThreadManager(const ThreadManager&) = delete;
    ThreadManager& operator=(const ThreadManager&) = delete;
    ~ThreadManager() override;

    // Destroying the component cancels every job and waits for the job threads.
    void OnDestroy() override;
    // Each frame: runs the calls that job threads handed to the main thread, oldest first.
    void Update() override;

    // On a job's thread: hands call to the main thread, which runs it at its next frame, and waits until
    // it has ended; an exception of the call is thrown here. When stop is requested before the call has
    // started, it never runs and this returns at once; a call already running is waited for.
    void CallOnMainThread(std::function<void()> call, std::stop_token stop);

    // Starts work on a new thread and returns its record. Work is callable as work(std::stop_token) or
    // work(); what it returns becomes the job's result (none for void). std::system_error when the
    // thread cannot be started (no record enters the table then).
    template <class F>
    std::shared_ptr<ThreadJob> SetJob(F work) {
        return StartJob(WrapWork(std::move(work)));
    }

    void OnResultCallback(int32_t jobID, std::any result);
    void OnErrorCallback(int32_t jobID, std::exception_ptr e);
    void OnJobCancel(int32_t jobID);

    // Returns the next id and advances it.
    int32_t NextThreadJobID();

    // Cancels every running job and waits until their threads have ended. The destructor does this.
    void CancelAllJobs();

    // The running job with that id, or null.
    std::shared_ptr<ThreadJob> FindJob(int32_t jobID);

    using Work = std::function<std::any(std::stop_token)>;

  private:
    template <class F>
    static Work WrapWork(F work) {
        if constexpr (std::is_invocable_v<F&, std::stop_token>) {
            using R = std::invoke_result_t<F&, std::stop_token>;
            if constexpr (std::is_void_v<R>)
                return [w = std::move(work)](std::stop_token st) mutable -> std::any {
                    w(std::move(st));
                    return {};
                };
            else
                return [w = std::move(work)](std::stop_token st) mutable -> std::any {
                    return w(std::move(st));
                };
        } else {
            static_assert(std::is_invocable_v<F&>,
                          "job work must be callable with a std::stop_token or nothing");
            using R = std::invoke_result_t<F&>;
            if constexpr (std::is_void_v<R>)
                return [w = std::move(work)](std::stop_token) mutable -> std::any {
                    w();
                    return {};
                };
            else
                return [w = std::move(work)](std::stop_token) mutable -> std::any { return w(); };
        }
    }

    struct MainThreadCall {
        enum class State { Pending, Running, Done, Abandoned };
        std::function<void()> call;
        std::mutex mutex;
        std::condition_variable_any changed;
        State state = State::Pending;
        std::exception_ptr error;
    };
    void RunMainThreadCalls();

    std::shared_ptr<ThreadJob> StartJob(Work work);
    void RunJob(int32_t id, const Work& work, std::stop_token stop);
    std::shared_ptr<ThreadJob> TakeJob(int32_t jobID);
    // Joins the threads of jobs that have ended; called without the table lock.
    void ReapEndedThreads();

    // The table lock guards everything below.
    std::mutex tableLock_;
    int32_t mNextThreadJobID = 0;
    std::map<int32_t, std::shared_ptr<ThreadJob>> mThreadJobs;
    std::map<int32_t, std::jthread> threads_;
    std::vector<int32_t> endedThreads_;

    std::mutex callsLock_;  // guards calls_ only
    std::vector<std::shared_ptr<MainThreadCall>> calls_;
};

}  // namespace core
