#include "engine/job_handle.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string>

#include "engine/job_workers.h"
#include "engine/log.h"

namespace engine {

namespace detail {

struct JobState {
    std::shared_ptr<void> job;
    void (*run)(void*, int, int) = nullptr;
    int length = 0;
    int batchSize = 1;
    int batches = 0;
    std::atomic<int> next{0};      // the next batch to claim
    std::atomic<int> finished{0};  // batches that have run
    std::mutex mutex;
    std::condition_variable done;
    std::exception_ptr error;  // the first exception that left Execute, under mutex
    bool reported = false;     // main thread only

    bool Done() const { return finished.load(std::memory_order_acquire) == batches; }

    // Claims one batch and runs it; false when every batch was claimed already.
    bool RunOne() {
        const int batch = next.fetch_add(1, std::memory_order_relaxed);
        if (batch >= batches) return false;
        const int begin = batch * batchSize;
        const int end = std::min(length, begin + batchSize);
        try {
            run(job.get(), begin, end);
        } catch (...) {
            std::lock_guard lock(mutex);
            if (!error) error = std::current_exception();
        }
        // Release: whoever sees the last batch finished also sees every element the batches wrote.
        if (finished.fetch_add(1, std::memory_order_acq_rel) + 1 == batches) {
            std::lock_guard lock(mutex);
            done.notify_all();
        }
        return true;
    }
};

}  // namespace detail

namespace {

// Jobs with batches left to claim. The workers' tasks carry no data of their own: each takes its work
// from here under the lock, so the hand-over is ordered by our own synchronisation.
class Dispatcher {
  public:
    void Post(std::shared_ptr<detail::JobState> state) {
        int tickets = 0;
        {
            std::lock_guard lock(mutex_);
            // Drainers already running or about to start see this job before they stop, so only the
            // helpers beyond them are asked for: scheduling many small jobs wakes no thread needlessly.
            tickets = std::max(0, std::min(state->batches, detail::JobWorkerCount()) - active_ - waiting_);
            waiting_ += tickets;
            queue_.push_back(std::move(state));
        }
        detail::RunOnJobWorkers(tickets, [] { Instance().Drain(); });
    }

    static Dispatcher& Instance() {
        // Never destroyed: a worker may still be draining while the process exits.
        static Dispatcher* instance = new Dispatcher();
        return *instance;
    }

  private:
    void Drain() {
        {
            std::lock_guard lock(mutex_);
            --waiting_;
            ++active_;
        }
        for (;;) {
            std::shared_ptr<detail::JobState> state;
            {
                std::lock_guard lock(mutex_);
                while (!queue_.empty() &&
                       queue_.front()->next.load(std::memory_order_relaxed) >= queue_.front()->batches)
                    queue_.pop_front();
                if (queue_.empty()) {
                    --active_;
                    return;
                }
                state = queue_.front();
            }
            while (state->RunOne()) {
            }
        }
    }

    std::mutex mutex_;
    std::deque<std::shared_ptr<detail::JobState>> queue_;
    int active_ = 0;   // drainers in their loop, under mutex_
    int waiting_ = 0;  // drainers asked for and not yet started, under mutex_
};

void RequireMainThread(const char* what) {
    if (!Logger::OnMainThread()) throw std::logic_error(std::string(what) + " is for the main thread only");
}

}  // namespace

namespace detail {
std::shared_ptr<JobState> ScheduleJob(std::shared_ptr<void> job, void (*run)(void*, int, int), int length,
                                      int batchSize) {
    RequireMainThread("Scheduling a job");
    if (length < 0) throw std::invalid_argument("a job's length is negative: " + std::to_string(length));
    auto state = std::make_shared<JobState>();
    state->job = std::move(job);
    state->run = run;
    state->length = length;
    state->batchSize = std::max(1, batchSize);
    state->batches = length == 0 ? 0 : (length + state->batchSize - 1) / state->batchSize;
    if (state->batches > 0) Dispatcher::Instance().Post(state);
    return state;
}
}  // namespace detail

void JobHandle::Complete() {
    if (!state_) return;
    RequireMainThread("Completing a job");
    while (state_->RunOne()) {
    }
    std::exception_ptr error;
    {
        std::unique_lock lock(state_->mutex);
        state_->done.wait(lock, [&] { return state_->Done(); });
        error = state_->error;
    }
    if (error && !state_->reported) {
        state_->reported = true;
        try {
            std::rethrow_exception(error);
        } catch (...) {
            Debug::LogCurrentException("job");
        }
    }
}

bool JobHandle::IsCompleted() const {
    return !state_ || state_->Done();
}

}  // namespace engine
