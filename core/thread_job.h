// The record of one background job: its result or error, whether it has finished or was cancelled.
//
// Callers poll it (finished, then Current or error) or wait on it from a routine through the enumerator
// protocol (MoveNext is true while the job runs). The flags are atomic; result and error sit under the
// job's own mutex, and are stored before finished is set, so a poll that sees finished finds them.
#pragma once

#include <any>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <stop_token>
#include <string>

namespace core {

class ThreadJob {
  public:
    // thread is how the job's thread is asked to stop; a record without a thread of its own passes none.
    explicit ThreadJob(int32_t jobID, std::stop_source thread = std::stop_source(std::nostopstate));
    ThreadJob(const ThreadJob&) = delete;
    ThreadJob& operator=(const ThreadJob&) = delete;
    virtual ~ThreadJob() = default;

    void SetResult(std::any value);
    void SetError(std::exception_ptr e);

    // Marks the job finished and cancelled at once, then asks its thread to stop (a request the work
    // tests at its own points; the thread is never killed).
    void Cancel();

    bool finished() const { return _finished.load(std::memory_order_acquire); }
    bool canceled() const { return _canceled.load(std::memory_order_acquire); }
    int32_t JobID() const { return jobID_; }
    std::exception_ptr error() const;

    // True while the job has not finished.
    virtual bool MoveNext() { return !finished(); }
    // The result (empty for work without one, or while none is set).
    virtual std::any Current() const;
    // Makes the record unfinished again, without a result; canceled and error stay.
    virtual void Reset();

  private:
    std::stop_source thread;
    std::any result;
    mutable std::mutex mLock;
    std::atomic<bool> _finished{false};
    std::atomic<bool> _canceled{false};
    const int32_t jobID_;
    std::exception_ptr error_;
};

// The full text of a job's error for logs and scripts: the exception's type and message.
std::string DescribeJobError(const std::exception_ptr& e);

}  // namespace core
