/*
 * Stores a job's outcome under its mutex and then raises the atomic flags, so threads can poll
 * without locking until there is something to fetch.
 */
#include "core/thread_job.h"

#include <typeinfo>
#include <utility>

#include "engine/type_name.h"

namespace core {

ThreadJob::ThreadJob(int32_t jobID, std::stop_source thread) : thread(std::move(thread)), jobID_(jobID) {}

void ThreadJob::SetResult(std::any value) {
    std::lock_guard lock(mLock);
    result = std::move(value);
    _finished.store(true, std::memory_order_release);
}

void ThreadJob::SetError(std::exception_ptr e) {
    std::lock_guard lock(mLock);
    error_ = std::move(e);
    _finished.store(true, std::memory_order_release);
}

void ThreadJob::Cancel() {
    _finished.store(true, std::memory_order_release);
    // No lock is taken, and a result or error stored earlier stays readable after the cancel.
    _canceled.store(true, std::memory_order_release);
    // A job made without a stop source has no stop state, so only its flags change.
    if (thread.stop_possible()) thread.request_stop();
}

std::exception_ptr ThreadJob::error() const {
    std::lock_guard lock(mLock);
    return error_;
}

std::any ThreadJob::Current() const {
    std::lock_guard lock(mLock);
    return result;
}

void ThreadJob::Reset() {
    std::lock_guard lock(mLock);
    result.reset();
    _finished.store(false, std::memory_order_release);
}

std::string DescribeJobError(const std::exception_ptr& e) {
    if (!e) return {};
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        // typeid on the reference gives the thrown type, so a std::runtime_error is not reported
        // as std::exception.
        return engine::DemangledName(typeid(ex)) + ": " + ex.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace core
