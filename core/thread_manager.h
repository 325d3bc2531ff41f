// Runs pieces of work each on a thread of its own and hands back a ThreadJob record to poll or wait on.
//
// Ids count from 0 per manager. A job is in the table from its start until it ends, fails or stops on
// cancellation. Work may take a std::stop_token and test it at its own points: Cancel is a cooperative
// stop request. Destroying the manager cancels every job and waits for their threads, so no job thread
// outlives it.
#pragma once

#include <any>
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
};

}  // namespace core
