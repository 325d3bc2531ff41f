#include "engine/job_handle.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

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
    // Batches taken per claim: many small batches are handed out in runs, so the shared counters are
    // touched a few hundred times per job rather than once per index.
    int claim = 1;
    std::atomic<int> next{0};      // the next batch to claim
    std::atomic<int> finished{0};  // batches that have run
    std::mutex mutex;
    std::condition_variable done;
    std::exception_ptr error;  // the first exception that left Execute, under mutex
    bool reported = false;     // main thread only

    bool Done() const { return finished.load(std::memory_order_acquire) == batches; }

    // Claims the next batches (claim of them at once) and runs them one by one; gives how many ran, 0
    // when every batch was claimed already.
    int RunOne() {
        const int first = next.fetch_add(claim, std::memory_order_relaxed);
        if (first >= batches) return 0;
        const int last = std::min(batches, first + claim);
        for (int batch = first; batch < last; ++batch) {
            const int begin = batch * batchSize;
            const int end = std::min(length, begin + batchSize);
            try {
                run(job.get(), begin, end);
            } catch (...) {
                std::lock_guard lock(mutex);
                if (!error) error = std::current_exception();
            }
        }
        // Release: whoever sees the last batch finished also sees every element the batches wrote.
        if (finished.fetch_add(last - first, std::memory_order_acq_rel) + (last - first) == batches) {
            std::lock_guard lock(mutex);
            done.notify_all();
        }
        return last - first;
    }
};

}  // namespace detail

namespace {

// Tells the core that this thread is spinning.
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
    asm volatile("yield");
#endif
}

// The dispatcher's lock. Its holders only touch a short queue, so a thread that finds it taken spins
// rather than sleeping (yielding only after a long wait, when the holder has lost its core): a main
// thread that posts a job every few microseconds must not be put to sleep and woken again by a drainer
// that took the lock a moment earlier.
class SpinLock {
  public:
    void lock() {
        for (int spins = 0; locked_.exchange(true, std::memory_order_acquire);)
            while (locked_.load(std::memory_order_relaxed)) {
                CpuRelax();
                if (++spins % 4096 == 0) std::this_thread::yield();
            }
    }
    void unlock() { locked_.store(false, std::memory_order_release); }

  private:
    std::atomic<bool> locked_{false};
};

// Jobs with batches left to claim. The workers' tasks carry no data of their own: each takes its work
// from here under the lock, so the hand-over is ordered by our own synchronisation.
//
// How many workers help is found out as a job runs: a post wakes one helper when no drainer is about
// (one that runs out of work lingers a moment for the next post), and whoever runs a job's batches
// wakes as many more as the batches left, at the pace of those just run, keep busy for longer than
// waking one takes. A stream of small jobs thus keeps one drainer busy, and a large job spreads over
// every worker after its first batches.
class Dispatcher {
  public:
    void Post(std::shared_ptr<detail::JobState> state) {
        int tickets = 0;
        {
            std::lock_guard lock(lock_);
            queue_.push_back(std::move(state));
            if (active_ + waiting_ == 0) tickets = 1;
            waiting_ += tickets;
        }
        // After the lock: a lingering drainer that sees this goes straight for the queue.
        posted_.fetch_add(1, std::memory_order_release);
        detail::RunOnJobWorkers(tickets, [] { Instance().Drain(); });
    }

    // Runs the job's batches until none is left to claim, waking helpers as the pace asks. Gives how
    // many batches ran here.
    int Run(detail::JobState& job) {
        for (int total = 0;;) {
            const auto start = std::chrono::steady_clock::now();
            const int ran = job.RunOne();
            if (ran == 0) return total;
            total += ran;
            MaybeAddHelper(job, (std::chrono::steady_clock::now() - start) / ran);
        }
    }

    static Dispatcher& Instance() {
        // Never destroyed: a worker may still be draining while the process exits.
        static Dispatcher* instance = new Dispatcher();
        return *instance;
    }

  private:
    static bool Claimed(const detail::JobState& job) {
        return job.next.load(std::memory_order_relaxed) >= job.batches;
    }

    // As many helpers as keep each busy for longer than waking one takes, given what is left of the job
    // at the pace of the batches just run; one for every such share that no drainer has yet.
    void MaybeAddHelper(const detail::JobState& job, std::chrono::steady_clock::duration perBatch) {
        const int left = job.batches - job.next.load(std::memory_order_relaxed);
        if (left <= 0 || perBatch * left < kWakeCost) return;
        const long shares = static_cast<long>((perBatch * left) / kWakeCost);
        int tickets = 0;
        {
            std::lock_guard lock(lock_);
            const long wanted = std::min<long>(shares, detail::JobWorkerCount());
            tickets = static_cast<int>(std::max<long>(0, wanted - active_ - waiting_));
            waiting_ += tickets;
        }
        detail::RunOnJobWorkers(tickets, [] { Instance().Drain(); });
    }

    void Drain() {
        {
            std::lock_guard lock(lock_);
            --waiting_;
            ++active_;
        }
        for (bool lingered = false;;) {
            std::shared_ptr<detail::JobState> state;
            {
                std::lock_guard lock(lock_);
                while (!queue_.empty() && Claimed(*queue_.front())) queue_.pop_front();
                if (!queue_.empty()) state = queue_.front();
            }
            // A drainer that found nothing left to claim lingers for the next post when no other does,
            // and otherwise stops, so a burst of helpers dies down as soon as the work does.
            if (state && Run(*state) > 0) {
                lingered = false;
                continue;
            }
            std::uint64_t seen = 0;
            {
                std::lock_guard lock(lock_);
                while (!queue_.empty() && Claimed(*queue_.front())) queue_.pop_front();
                if (!queue_.empty()) continue;
                if (lingered || lingering_.load(std::memory_order_relaxed) >= kLingerers) {
                    --active_;
                    return;
                }
                lingering_.fetch_add(1, std::memory_order_relaxed);
                seen = posted_.load(std::memory_order_acquire);
            }
            // Still counted as active, so a job posted meanwhile wakes nobody and is taken up here.
            lingered = !AwaitPost(seen);
            lingering_.fetch_sub(1, std::memory_order_relaxed);
        }
    }

    // Waits a little for a post after `seen`: a drainer that went back to sleep at once would have to be
    // woken again for the next job of a burst, which costs the poster more than a small job itself.
    // True when something was posted.
    bool AwaitPost(std::uint64_t seen) const {
        const auto until = std::chrono::steady_clock::now() + kLinger;
        for (int spins = 0;; ++spins) {
            if (posted_.load(std::memory_order_acquire) != seen) return true;
            if (spins % 64 == 63) {
                if (std::chrono::steady_clock::now() >= until) return false;
                std::this_thread::yield();
            }
        }
    }

    static constexpr std::chrono::microseconds kWakeCost{30};  // about what waking a helper takes
    static constexpr int kLingerers = 1;                        // drainers that may wait for a post at once
    static constexpr std::chrono::microseconds kLinger{100};

    SpinLock lock_;
    std::deque<std::shared_ptr<detail::JobState>> queue_;
    int active_ = 0;     // drainers in their loop, under lock_
    int waiting_ = 0;    // drainers asked for and not yet started, under lock_
    std::atomic<int> lingering_{0};  // active drainers waiting for a post; raised under lock_
    std::atomic<std::uint64_t> posted_{0};  // jobs posted so far; lingering drainers watch it
};

// Claims each thread makes of a job on average when the batches are many: enough to even out the load.
constexpr int kClaimsPerThread = 16;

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
    state->claim = std::max(1, state->batches / ((JobWorkerCount() + 1) * kClaimsPerThread));
    if (state->batches > 0) Dispatcher::Instance().Post(state);
    return state;
}
}  // namespace detail

void JobHandle::Complete() {
    if (!state_) return;
    RequireMainThread("Completing a job");
    Dispatcher::Instance().Run(*state_);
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
