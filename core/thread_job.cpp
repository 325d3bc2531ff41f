#include "core/thread_job.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <utility>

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
    _canceled.store(true, std::memory_order_release);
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
        int status = 0;
        std::unique_ptr<char, decltype(&std::free)> name(
            abi::__cxa_demangle(typeid(ex).name(), nullptr, nullptr, &status), &std::free);
        return std::string(status == 0 && name ? name.get() : typeid(ex).name()) + ": " + ex.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace core
