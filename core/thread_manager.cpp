/*
 * Gives each piece of work a thread and a record, and lets whichever comes first, result, error or
 * cancellation, take the record out of the table. StartJob enters both under one lock; RunJob, on
 * the new thread, delivers the outcome and lists its id as ended. Ended threads are joined by the
 * next StartJob or by CancelAllJobs. In the other direction, job threads queue calls that Update
 * runs on the main thread, and each call's own mutex and state decide whether it runs or is given
 * up.
 */
#include "core/thread_manager.h"

#include "engine/log.h"

namespace core {

// The job threads use the call queue and its lock, which are declared after threads_ and so
// destroyed before it. Joining must therefore happen here and not in the member destructors.
ThreadManager::~ThreadManager() {
    CancelAllJobs();
}

void ThreadManager::OnDestroy() {
    CancelAllJobs();
}

void ThreadManager::Update() {
    RunMainThreadCalls();
}

void ThreadManager::CallOnMainThread(std::function<void()> call, std::stop_token stop) {
    auto handed = std::make_shared<MainThreadCall>();
    handed->call = std::move(call);
    {
        std::lock_guard lock(callsLock_);
        calls_.push_back(handed);
    }
    using State = MainThreadCall::State;
    std::unique_lock lock(handed->mutex);
    // Returns on Done, which may already hold, or on a stop request. The state then tells which:
    // Pending can still be given up, but Running has to be waited out below.
    handed->changed.wait(lock, stop, [&] { return handed->state == State::Done; });
    if (handed->state == State::Pending) {
        handed->state = State::Abandoned;  // cancelled before it started: the main thread skips it
        return;
    }
    handed->changed.wait(lock, [&] { return handed->state == State::Done; });
    if (handed->error) std::rethrow_exception(handed->error);
}

void ThreadManager::RunMainThreadCalls() {
    std::vector<std::shared_ptr<MainThreadCall>> calls;
    {
        std::lock_guard lock(callsLock_);
        calls.swap(calls_);  // calls handed over meanwhile wait for the next frame
    }
    using State = MainThreadCall::State;
    for (auto& handed : calls) {
        std::function<void()> call;
        {
            std::lock_guard lock(handed->mutex);
            // Moved out even for an abandoned call, so that its captures are destroyed here on the
            // main thread, after the mutex is released.
            call = std::move(handed->call);
            if (handed->state == State::Abandoned) continue;
            handed->state = State::Running;
        }
        std::exception_ptr error;
        try {
            call();
        } catch (...) {
            error = std::current_exception();
        }
        call = nullptr;  // what the call holds is let go on the main thread
        {
            std::lock_guard lock(handed->mutex);
            handed->error = error;
            handed->state = State::Done;
        }
        handed->changed.notify_all();
    }
}

std::shared_ptr<ThreadJob> ThreadManager::StartJob(Work work) {
    ReapEndedThreads();
    std::lock_guard lock(tableLock_);
    // Counted up directly, since NextThreadJobID would lock tableLock_ a second time. An id whose
    // thread fails to start stays used up.
    const int32_t id = mNextThreadJobID++;
    // The thread starts under the table lock and its record enters the table before the lock is
    // released, so a job that ends at once still finds its record.
    std::jthread thread([this, id, work = std::move(work)](std::stop_token stop) { RunJob(id, work, stop); });
    auto job = std::make_shared<ThreadJob>(id, thread.get_stop_source());
    mThreadJobs.emplace(id, job);
    threads_.emplace(id, std::move(thread));
    return job;
}

void ThreadManager::RunJob(int32_t id, const Work& work, std::stop_token stop) {
    try {
        std::any result = work(stop);
        // A stop request outranks the outcome: a value returned after it is dropped and the job
        // ends as cancelled.
        if (stop.stop_requested())
            OnJobCancel(id);
        else
            OnResultCallback(id, std::move(result));
    } catch (...) {
        if (stop.stop_requested()) {
            OnJobCancel(id);
        } else {
            auto e = std::current_exception();
            engine::Debug::LogError("Job Exception: " + DescribeJobError(e));
            OnErrorCallback(id, e);
        }
    }
    std::lock_guard lock(tableLock_);
    endedThreads_.push_back(id);
}

// Whoever takes the record first ends the job; later callers get null and their result or error is
// dropped.
std::shared_ptr<ThreadJob> ThreadManager::TakeJob(int32_t jobID) {
    std::lock_guard lock(tableLock_);
    auto it = mThreadJobs.find(jobID);
    if (it == mThreadJobs.end()) return nullptr;
    auto job = std::move(it->second);
    mThreadJobs.erase(it);
    return job;
}

void ThreadManager::OnResultCallback(int32_t jobID, std::any result) {
    // The job's mutex is taken only after the table lock is released.
    if (auto job = TakeJob(jobID)) job->SetResult(std::move(result));
}

void ThreadManager::OnErrorCallback(int32_t jobID, std::exception_ptr e) {
    if (auto job = TakeJob(jobID)) job->SetError(std::move(e));
}

void ThreadManager::OnJobCancel(int32_t jobID) {
    TakeJob(jobID);
}

int32_t ThreadManager::NextThreadJobID() {
    std::lock_guard lock(tableLock_);
    return mNextThreadJobID++;
}

std::shared_ptr<ThreadJob> ThreadManager::FindJob(int32_t jobID) {
    std::lock_guard lock(tableLock_);
    auto it = mThreadJobs.find(jobID);
    return it == mThreadJobs.end() ? nullptr : it->second;
}

void ThreadManager::CancelAllJobs() {
    std::map<int32_t, std::jthread> threads;
    {
        std::lock_guard lock(tableLock_);
        for (auto& [id, job] : mThreadJobs) job->Cancel();
        // Destroying a jthread requests stop and joins, so threads whose record has already left
        // the table are covered too.
        threads.swap(threads_);
        endedThreads_.clear();
    }
    // Joined without the lock: the job bodies still need it to leave the table.
    threads.clear();
}

void ThreadManager::ReapEndedThreads() {
    std::vector<std::jthread> ended;
    {
        std::lock_guard lock(tableLock_);
        for (int32_t id : endedThreads_) {
            auto it = threads_.find(id);
            // CancelAllJobs may have taken this thread and joined it, while the thread still
            // listed its id after the list was cleared.
            if (it == threads_.end()) continue;
            ended.push_back(std::move(it->second));
            threads_.erase(it);
        }
        endedThreads_.clear();
    }
    for (auto& t : ended) t.join();
}

}  // namespace core
