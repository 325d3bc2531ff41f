#include "engine/job_handle.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/job_workers.h"
#include "engine/log.h"

namespace engine {

namespace {

using detail::JobState;
using Clock = std::chrono::steady_clock;

// Tells the core that this thread is spinning.
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
    asm volatile("yield");
#endif
}

constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();

// What a drainer announces before it reads a ring entry: the index of the entry it uses, or kNone. The
// main thread releases no entry at or past an announced index.
struct alignas(64) Hazard {
    std::atomic<std::uint64_t> index{kNone};
    std::atomic<bool> taken{false};
};

// A drainer's memory of the lone one-batch job at the end of the ring: left to its completer for a
// moment, since the main thread usually completes such a job right after posting it.
struct Patience {
    std::uint64_t index = kNone;
    Clock::time_point since;
    bool Over(std::uint64_t at) {
        const auto now = Clock::now();
        if (at != index) {
            index = at;
            since = now;
            return false;
        }
        return now - since >= kPatience;
    }
    static constexpr std::chrono::microseconds kPatience{2};
};

// The dispatcher: a ring of the posted jobs that only the main thread writes, read by the drainers
// (tasks on the job workers) without a lock.
//
// - The main thread appends at the tail and, every so often, releases the entries that no drainer can
//   still reach: those below both the start and every drainer's announced index, with every batch
//   claimed; their states go back to the pool once every batch has run.
// - Drainers take the jobs in posting order: each moves the start past the job it takes (past a short
//   run of jobs when many wait), so that many small jobs spread over the drainers without two of them
//   reading the same one or meeting at the start for each; once none is left to start, a drainer joins
//   the first taken job with batches left (from the head on, which it moves past jobs with none left
//   to claim), so a large job spreads over all of them and a run's jobs over idle drainers. Batches
//   are claimed from the job's own counter, so the completer may also take a job a drainer was given.
// - The main thread keeps nothing that a worker writes on its way: a post and a completion change no
//   reference count and take no lock, and job states come from a pool of the main thread's own.
// - Batches are claimed a few at a time, then in runs sized from the pace of those just run: a job whose
//   rest is too small to share is taken whole by the thread that measured it.
// - A post wakes a drainer only when none is about and the job can use one: a lone one-batch job is left
//   to the main thread's completion, and a drainer is asked for at the next post if it is still waiting.
//   Whoever runs batches wakes as many more helpers as the work left, at its pace, keeps busy for
//   longer than waking one takes. One drainer that runs out of work lingers a while for the next post;
//   the others stop.
// - A completer that waits for drainers to finish its job runs the newest untaken jobs meanwhile, from
//   the other end of the ring than the drainers.
class Dispatcher {
  public:
    Dispatcher()
        : ring_(std::make_unique<JobState*[]>(kRing)),
          workers_(detail::JobWorkerCount()),
          hazardCount_(workers_ + 1),
          hazards_(std::make_unique<Hazard[]>(static_cast<std::size_t>(hazardCount_))) {}

    // The ring's entry for a post; consecutive posts go to different cache lines, so the main thread
    // does not write the line that drainers are reading the entry before from.
    JobState*& Entry(std::uint64_t post) const {
        constexpr std::uint64_t kWays = 16;
        return ring_[(post % kWays) * (kRing / kWays) + (post / kWays) % (kRing / kWays)];
    }

    static Dispatcher& Instance() {
        // Never destroyed: a worker may still be draining while the process exits.
        static Dispatcher* instance = new Dispatcher();
        return *instance;
    }

    // Main thread only: a state for a new job, taken from the pool.
    JobState& NewJob(JobState::Run run, int length, int batchSize) {
        if (!free_) Grow();
        JobState& job = *free_;
        free_ = job.nextFree;
        job.run = run;
        job.length = length;
        job.batchSize = std::max(1, batchSize);
        job.batches = static_cast<int>((std::int64_t{length} + job.batchSize - 1) / job.batchSize);
        job.claim = std::max(1, job.batches / ((workers_ + 1) * kClaimsPerThread));
        job.next.store(0, std::memory_order_relaxed);
        // Whoever still reads the count through a handle to the former use sees the generation that
        // Recycle moved on, too.
        job.unfinished.store(job.batches, std::memory_order_release);
        job.waiting.store(false, std::memory_order_relaxed);
        job.failed.store(false, std::memory_order_relaxed);
        job.reported = false;
        job.retired = false;
        return job;
    }

    // Main thread only: lets go of the job's copy and puts the state back in the pool, for a new
    // generation. Every batch has run and nothing the dispatcher keeps refers to it.
    void Recycle(JobState& job) {
        Drop(job);
        job.error = nullptr;
        job.generation.store(job.generation.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        job.nextFree = free_;
        free_ = &job;
    }

    // Main thread only: destroys the job's copy, once.
    static void Drop(JobState& job) {
        if (!job.drop) return;
        const JobState::Drop drop = std::exchange(job.drop, nullptr);
        drop(job);
    }

    // Main thread only: the handle's job has run; the dispatcher may reuse the state once it no longer
    // lists it.
    void Completed(JobState& job) {
        Drop(job);
        if (job.retired) Recycle(job);
    }

    // Main thread only.
    std::uint64_t Post(JobState& state) {
        const std::uint64_t generation = state.generation.load(std::memory_order_relaxed);
        const std::uint64_t t = tail_.load(std::memory_order_relaxed);
        const bool drained = awake_.load(std::memory_order_acquire) > 0;
        if (t % kRetireEvery == 0) Retire();
        while (t - retired_ >= kRing) MakeRoom();
        Entry(t) = &state;
        // No fence: a drainer that stops just as this is posted may miss it, and then the job waits for
        // its completion, the next post or a look at its handle, which all run or wake for it.
        tail_.store(t + 1, std::memory_order_release);
        helpFrom_ = t + 1;
        if (drained) return generation;
        bool wake = state.batches > 1;
        if (!wake && t > retired_) {
            const JobState& before = *Entry(t - 1);
            wake = before.next.load(std::memory_order_relaxed) < before.batches;
        }
        if (wake) Wake(1);
        return generation;
    }

    // Claims the job's batches and runs them until none is left to claim; gives whether any ran here.
    // The completer is the main thread completing the job: it waits for nobody to wake it.
    bool RunClaims(JobState& job, bool completer = false) {
        // A look first: adding to a counter that others have taken to the end costs more than reading it.
        if (job.next.load(std::memory_order_relaxed) >= job.batches) return false;
        std::int64_t claim = job.claim;
        for (bool ran = false;;) {
            const std::int64_t first = job.next.fetch_add(claim, std::memory_order_relaxed);
            if (first >= job.batches) return ran;
            const std::int64_t last = std::min<std::int64_t>(job.batches, first + claim);
            const bool more = last < job.batches;
            const Clock::time_point start = more ? Clock::now() : Clock::time_point{};
            for (std::int64_t batch = first; batch < last; ++batch) {
                const std::int64_t begin = batch * job.batchSize;
                const std::int64_t end = std::min<std::int64_t>(job.length, begin + job.batchSize);
                try {
                    job.run(job, static_cast<int>(begin), static_cast<int>(end));
                } catch (...) {
                    if (!job.failed.exchange(true, std::memory_order_relaxed))
                        job.error = std::current_exception();
                }
            }
            if (completer && first == 0 && !more) {
                // The whole job ran here and nobody else adds to the count: a store, which unlike an
                // atomic add does not wait for the batch's writes to leave this core.
                job.unfinished.store(0, std::memory_order_release);
                return true;
            }
            Finish(job, static_cast<int>(last - first));
            ran = true;
            if (!more) return true;
            const auto perBatch =
                std::max<Clock::duration>((Clock::now() - start) / (last - first), Clock::duration(1));
            const std::int64_t left = job.batches - job.next.load(std::memory_order_relaxed);
            if (left <= 0) return true;
            const auto rest = perBatch * left;
            if (rest < kShareable) {
                claim = left;
            } else {
                claim = std::max<std::int64_t>(job.claim, kChunk / perBatch);
                AddHelpers(rest);
            }
        }
    }

    // Main thread, waiting for a job that drainers hold: runs the newest job that nobody has claimed
    // (the drainers work from the oldest on); gives false when there is none.
    bool HelpNewest() {
        const std::uint64_t head = std::max(head_.load(std::memory_order_relaxed), retired_);
        for (helpFrom_ = std::min(helpFrom_, tail_.load(std::memory_order_relaxed)); helpFrom_ > head;
             --helpFrom_) {
            JobState& job = *Entry(helpFrom_ - 1);
            if (job.next.load(std::memory_order_relaxed) < job.batches && RunClaims(job)) return true;
        }
        return false;
    }

    // A job nobody drains runs when it is completed; one that is asked about meanwhile gets a drainer.
    void Nudge() {
        if (awake_.load(std::memory_order_seq_cst) == 0) Wake(1);
    }

  private:
    static void Finish(JobState& job, int ran) {
        // Whoever sees the last batch finished also sees every element the batches wrote.
        if (job.unfinished.fetch_sub(ran, std::memory_order_seq_cst) == ran &&
            job.waiting.load(std::memory_order_seq_cst))
            job.unfinished.notify_all();
    }

    // Raises the drainers that are about or asked for to wanted.
    void Wake(int wanted) {
        int now = awake_.load(std::memory_order_relaxed);
        while (now < wanted && !awake_.compare_exchange_weak(now, wanted, std::memory_order_seq_cst)) {
        }
        if (now < wanted) detail::RunOnJobWorkers(wanted - now, [] { Instance().Drain(); });
    }

    // As many helpers as keep each busy for longer than waking one takes.
    void AddHelpers(Clock::duration work) {
        if (work < kWakeCost) return;
        Wake(static_cast<int>(std::min<std::int64_t>(workers_, work / kWakeCost)));
    }

    // Main thread: releases the entries that no drainer can reach any more, and reuses the states of
    // those whose batches have all run, unless an error waits to be reported at completion.
    void Retire() {
        // The start passes over jobs that their completers claimed before any drainer came to them, and
        // the head over every job with all its batches claimed: no drainer waits for either.
        const std::uint64_t start = PassClaimed(start_, tail_.load(std::memory_order_relaxed));
        std::uint64_t limit = PassClaimed(head_, start);
        // A drainer reads entries only from the value of the start or head that its slot announces.
        for (int i = 0; i < hazardCount_; ++i)
            limit = std::min(limit, hazards_[i].index.load(std::memory_order_seq_cst));
        for (; retired_ < limit; ++retired_) {
            // Below every drainer's index no claim still runs: a job with every batch claimed has run.
            JobState& job = *Entry(retired_);
            job.retired = true;
            if (job.Done() && (!job.error || job.reported)) Recycle(job);
        }
    }

    // Main thread: moves the index past the jobs from it on, below end, that have every batch claimed;
    // gives the index as it left it (drainers may move it too).
    std::uint64_t PassClaimed(std::atomic<std::uint64_t>& index, std::uint64_t end) {
        std::uint64_t at = index.load(std::memory_order_seq_cst);
        for (;;) {
            std::uint64_t past = at;
            while (past < end && FullyClaimed(*Entry(past))) ++past;
            if (past <= at || index.compare_exchange_strong(at, past, std::memory_order_seq_cst))
                return std::max(at, past);
        }
    }

    static bool FullyClaimed(const JobState& job) {
        return job.next.load(std::memory_order_relaxed) >= job.batches;
    }

    // Main thread: more states for the pool. They are never freed: a handle may still look at one.
    void Grow() {
        constexpr std::size_t kChunk = 64;
        chunks_.push_back(std::make_unique<JobState[]>(kChunk));
        for (std::size_t i = kChunk; i-- > 0;) {
            chunks_.back()[i].nextFree = free_;
            free_ = &chunks_.back()[i];
        }
    }

    // Main thread, with the ring full: runs the oldest job's batches itself, or waits for the drainer
    // that still reads it.
    void MakeRoom() {
        Retire();
        if (tail_.load(std::memory_order_relaxed) - retired_ < kRing) return;
        if (!RunClaims(*Entry(retired_))) std::this_thread::yield();
    }

    // What one drainer keeps between looks at the ring.
    struct Drainer {
        Hazard& slot;
        Patience patience;
        // The tail as last read: the drainer reads the tail again only once it has worked up to it,
        // so that the main thread's posts do not have to take the tail's line back from every drainer.
        std::uint64_t tail = 0;
        // The rest of the run of jobs it took last, guarded by its slot.
        std::uint64_t next = 0;
        std::uint64_t end = 0;
    };

    // A job with batches to claim, with its entry guarded by the drainer's slot; null when there is
    // none, or only a lone one-batch job that its completer may still take. A drainer takes the job at
    // the start if there is one, else joins the first started job with batches left.
    JobState* Acquire(Drainer& d) {
        while (d.next < d.end)
            if (JobState* job = Entry(d.next++); !FullyClaimed(*job)) return job;
        for (std::uint64_t start = start_.load(std::memory_order_seq_cst);;) {
            if (start >= d.tail) d.tail = tail_.load(std::memory_order_acquire);
            if (start >= d.tail) break;
            d.slot.index.store(start, std::memory_order_seq_cst);
            const std::uint64_t again = start_.load(std::memory_order_seq_cst);
            if (again != start) {
                start = again;
                continue;
            }
            // The entry stays while the slot announces it.
            JobState* job = Entry(start);
            if (!FullyClaimed(*job) && job->batches == 1 && start + 1 == d.tail &&
                start + 1 == (d.tail = tail_.load(std::memory_order_acquire)) && !d.patience.Over(start))
                break;
            // With many jobs waiting, a run of them, so that drainers meet less often at the start.
            const std::uint64_t run = std::clamp<std::uint64_t>((d.tail - start) / kRunShare, 1, kRun);
            if (start_.compare_exchange_strong(start, start + run, std::memory_order_seq_cst)) {
                d.next = start + 1;
                d.end = start + run;
                if (!FullyClaimed(*job)) return job;
                while (d.next < d.end)
                    if (JobState* taken = Entry(d.next++); !FullyClaimed(*taken)) return taken;
                start += run;
            }
        }
        if (JobState* job = Join(d)) return job;
        d.slot.index.store(kNone, std::memory_order_seq_cst);
        return nullptr;
    }

    // The first started job with batches left, from the head on; moves the head past jobs with none.
    JobState* Join(Drainer& d) {
        for (std::uint64_t head = head_.load(std::memory_order_seq_cst);;) {
            d.slot.index.store(head, std::memory_order_seq_cst);
            const std::uint64_t again = head_.load(std::memory_order_seq_cst);
            if (again != head) {
                head = again;
                continue;
            }
            // Every entry from head on stays while the slot announces head. Those from the start on are
            // left to the taking above. The head may lag far behind (only the main thread's releases and
            // joining drainers move it), so the look goes on to the start.
            const std::uint64_t end = start_.load(std::memory_order_seq_cst);
            std::uint64_t at = head;
            while (at < end && FullyClaimed(*Entry(at))) ++at;
            if (at > head) head_.compare_exchange_strong(head, at, std::memory_order_seq_cst);
            return at < end ? Entry(at) : nullptr;
        }
    }

    Hazard& TakeSlot() {
        for (;;) {
            for (int i = 0; i < hazardCount_; ++i)
                if (!hazards_[i].taken.exchange(true, std::memory_order_acquire)) return hazards_[i];
            std::this_thread::yield();
        }
    }

    // Leaves the drainers, unless a job to claim was posted meanwhile: gives that job, or null once
    // this drainer no longer counts as awake.
    JobState* Stop(Drainer& d) {
        awake_.fetch_sub(1, std::memory_order_seq_cst);
        JobState* job = Acquire(d);
        if (job) awake_.fetch_add(1, std::memory_order_seq_cst);
        return job;
    }

    void Drain() {
        Drainer d{TakeSlot()};
        bool lingering = false;
        for (auto lastWork = Clock::now();;) {
            JobState* job = Acquire(d);
            if (!job && !lingering) {
                if (lingering_.fetch_add(1, std::memory_order_relaxed) < kLingerers) {
                    lingering = true;
                } else {
                    lingering_.fetch_sub(1, std::memory_order_relaxed);
                    if (!(job = Stop(d))) break;
                }
            }
            if (!job && Clock::now() - lastWork >= kLinger) {
                lingering_.fetch_sub(1, std::memory_order_relaxed);
                lingering = false;
                if (!(job = Stop(d))) break;
            }
            if (!job) {
                // Wait a little for a post; yield now and then, so that a main thread sharing the core
                // runs.
                for (int spin = 0; spin < 64 && tail_.load(std::memory_order_relaxed) == d.tail; ++spin)
                    CpuRelax();
                std::this_thread::yield();
                continue;
            }
            if (lingering) lingering_.fetch_sub(1, std::memory_order_relaxed);
            lingering = false;
            const auto start = Clock::now();
            RunClaims(*job);
            lastWork = Clock::now();
            // The jobs queued behind this one, at its pace, may want more helpers.
            const std::uint64_t backlog = d.tail - std::min(d.tail, start_.load(std::memory_order_relaxed));
            if (backlog > 1) AddHelpers((lastWork - start) * static_cast<std::int64_t>(backlog));
        }
        d.slot.index.store(kNone, std::memory_order_seq_cst);
        d.slot.taken.store(false, std::memory_order_release);
    }

    static constexpr std::uint64_t kRing = 8192;               // entries posted and not yet released
    static constexpr std::uint64_t kRetireEvery = 256;         // posts between releases
    static constexpr std::chrono::microseconds kWakeCost{30};  // about what waking a helper takes
    static constexpr std::chrono::microseconds kShareable{5};  // less work than this is not shared
    static constexpr std::chrono::microseconds kChunk{1};      // the work a claim takes once paced
    static constexpr std::chrono::microseconds kLinger{100};
    static constexpr int kLingerers = 1;           // drainers that may wait for a post at once
    static constexpr std::uint64_t kRun = 8;       // jobs a drainer takes at once at most
    static constexpr std::uint64_t kRunShare = 4;  // ... and no more than this share of those waiting
    // Claims each thread makes of a job at first when the batches are many: enough to even out the load.
    static constexpr int kClaimsPerThread = 16;

    alignas(64) std::atomic<std::uint64_t> tail_{0};   // written by the main thread only
    alignas(64) std::atomic<std::uint64_t> start_{0};  // entries below have been taken by a drainer
    alignas(64) std::atomic<std::uint64_t> head_{0};   // entries below have every batch claimed
    alignas(64) std::atomic<int> awake_{0};            // drainers in their loop or asked for
    alignas(64) std::atomic<int> lingering_{0};        // drainers waiting for a post
    alignas(64) std::uint64_t retired_ = 0;            // main thread only: entries below are released
    std::uint64_t helpFrom_ = 0;  // main thread only: entries at or past it have been looked at
    JobState* free_ = nullptr;    // main thread only: the pool of states
    std::vector<std::unique_ptr<JobState[]>> chunks_;
    const std::unique_ptr<JobState*[]> ring_;
    const int workers_;
    const int hazardCount_;  // drainers at once are at most the workers
    const std::unique_ptr<Hazard[]> hazards_;
};

// How long the completer spins for a job that a drainer is finishing before it sleeps.
constexpr std::chrono::microseconds kSpinBeforeSleep{20};

void RequireMainThread(const char* what) {
    if (!Logger::OnMainThread()) throw std::logic_error(std::string(what) + " is for the main thread only");
}

void Await(JobState& job) {
    const auto until = Clock::now() + kSpinBeforeSleep;
    for (int spins = 0; !job.Done(); ++spins) {
        CpuRelax();
        if (spins % 64 == 63 && Clock::now() >= until) break;
    }
    job.waiting.store(true, std::memory_order_seq_cst);
    for (int seen; (seen = job.unfinished.load(std::memory_order_seq_cst)) != 0;)
        job.unfinished.wait(seen, std::memory_order_acquire);
}

}  // namespace

namespace detail {
void CheckSchedule(int length) {
    RequireMainThread("Scheduling a job");
    if (length < 0) throw std::invalid_argument("a job's length is negative: " + std::to_string(length));
}

JobState& NewJob(JobState::Run run, int length, int batchSize) {
    return Dispatcher::Instance().NewJob(run, length, batchSize);
}

void Abandon(JobState& state) {
    state.drop = nullptr;
    Dispatcher::Instance().Recycle(state);
}

std::uint64_t Post(JobState& state) {
    return Dispatcher::Instance().Post(state);
}
}  // namespace detail

void JobHandle::Complete() {
    if (!state_) return;
    RequireMainThread("Completing a job");
    JobState& job = *state_;
    // A state already reused held a job that ran to the end, with any error reported.
    if (job.generation.load(std::memory_order_relaxed) != generation_) return;
    Dispatcher& dispatcher = Dispatcher::Instance();
    if (!job.Done()) {
        dispatcher.RunClaims(job, /*completer=*/true);
        // While drainers finish its last batches, the main thread runs jobs that nobody has taken yet.
        while (!job.Done())
            if (!dispatcher.HelpNewest()) {
                Await(job);
                break;
            }
    }
    if (job.error && !job.reported) {
        job.reported = true;
        const std::exception_ptr error = job.error;
        try {
            std::rethrow_exception(error);
        } catch (...) {
            Debug::LogCurrentException("job");
        }
        // A log callback may have completed a copy of this handle meanwhile.
        if (job.generation.load(std::memory_order_relaxed) != generation_) return;
    }
    dispatcher.Completed(job);
}

bool JobHandle::IsCompleted() const {
    if (!state_) return true;
    const JobState& job = *state_;
    if (job.generation.load(std::memory_order_acquire) != generation_) return true;
    // Read on another thread, the count may already be that of the state's next use, which moved the
    // generation on first.
    const bool done = job.Done();
    if (done || job.generation.load(std::memory_order_relaxed) != generation_) return true;
    Dispatcher::Instance().Nudge();
    return false;
}

}  // namespace engine
