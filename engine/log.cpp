/*
 * Filters messages by severity and hands them to the registered callbacks, at once on the main
 * thread and through a queue from other threads. Everything shares one State: its mutex guards the
 * callbacks, the id counter and the queue, while the filter and the main thread's id are atomics
 * read without it. Callbacks run with the mutex released, both for direct messages and for those
 * that DeliverQueued drains.
 */
#include "engine/log.h"

#include <atomic>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {
namespace {

struct Queued {
    LogType type;
    std::string message;
    std::string stackTrace;
};

struct State {
    std::mutex mutex;
    std::map<int, LogCallback> callbacks;
    int nextId = 1;
    std::vector<Queued> queue;
    std::atomic<int> filter{static_cast<int>(LogType::Log)};
    // Read on every message and by every job scheduled, so kept apart from the lock; the default id
    // means that no thread has claimed it yet.
    std::atomic<std::thread::id> mainThread{};
};

static_assert(std::atomic<std::thread::id>::is_always_lock_free, "the main-thread check takes no lock");

// A function-local static is built on first use, and C++ makes that initialisation thread-safe, so
// logging works even from another file's static initialisers.
State& S() {
    static State state;
    return state;
}

// Severity rank: lower is more severe. Exception ranks with Error, as in the engine it stands in for.
int Rank(LogType t) {
    switch (t) {
        case LogType::Error:
        case LogType::Exception:
        case LogType::Assert:
            return 0;
        case LogType::Warning:
            return 1;
        case LogType::Log:
            return 2;
    }
    return 2;
}

void Deliver(LogType type, const std::string& message, const std::string& stack) {
    // The callbacks are copied so that they run unlocked: one that logs, adds or removes a
    // callback would otherwise lock the same non-recursive mutex again. Such changes take effect
    // from the next message.
    std::vector<LogCallback> snapshot;
    {
        std::lock_guard lock(S().mutex);
        snapshot.reserve(S().callbacks.size());
        for (auto& [id, cb] : S().callbacks) snapshot.push_back(cb);
    }
    for (auto& cb : snapshot) {
        try {
            cb(message, stack, type);
        } catch (...) {
            // A failing sink must not take the logger down with it.
        }
    }
}

}  // namespace

const char* LogTypeName(LogType type) {
    switch (type) {
        case LogType::Error:
            return "Error";
        case LogType::Assert:
            return "Assert";
        case LogType::Warning:
            return "Warning";
        case LogType::Log:
            return "Log";
        case LogType::Exception:
            return "Exception";
    }
    return "Log";
}

void Logger::SetFilter(LogType filter) {
    S().filter = static_cast<int>(filter);
}
LogType Logger::Filter() {
    return static_cast<LogType>(S().filter.load());
}

int Logger::AddCallback(LogCallback callback) {
    std::lock_guard lock(S().mutex);
    int id = S().nextId++;
    S().callbacks.emplace(id, std::move(callback));
    return id;
}

void Logger::RemoveCallback(int id) {
    std::lock_guard lock(S().mutex);
    S().callbacks.erase(id);
}

void Logger::SetMainThread() {
    S().mainThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

bool Logger::OnMainThread() {
    const std::thread::id self = std::this_thread::get_id();
    std::thread::id main = S().mainThread.load(std::memory_order_relaxed);
    // The first thread to ask becomes the main one.
    if (main == std::thread::id() &&
        S().mainThread.compare_exchange_strong(main, self, std::memory_order_relaxed))
        return true;
    // When another thread claimed the role first, the failed exchange has written that thread's id
    // into main, so this comparison is right for the loser too.
    return main == self;
}

void Logger::Write(LogType type, std::string_view message, std::string_view stackTrace) {
    // With the filter at Warning (rank 1), a Log message (rank 2) is dropped, while Error, Assert
    // and Exception (rank 0) pass.
    if (Rank(type) > Rank(Filter())) return;
    if (!OnMainThread()) {
        std::lock_guard lock(S().mutex);
        // The views may point at the caller's temporaries, so the queue keeps its own copies.
        S().queue.push_back({type, std::string(message), std::string(stackTrace)});
        return;
    }
    Deliver(type, std::string(message), std::string(stackTrace));
}

void Logger::DeliverQueued() {
    std::vector<Queued> pending;
    {
        std::lock_guard lock(S().mutex);
        // Swapping empties the queue under a short lock. A message that another thread queues
        // during delivery waits for the next call.
        pending.swap(S().queue);
    }
    for (auto& q : pending) Deliver(q.type, q.message, q.stackTrace);
}

// Makes the calling thread the main one. The id counter is left running, so an id handed out
// before the reset cannot remove a callback added after it.
void Logger::Reset() {
    std::lock_guard lock(S().mutex);
    S().callbacks.clear();
    S().queue.clear();
    S().filter = static_cast<int>(LogType::Log);
    S().mainThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

void Debug::LogCurrentException(std::string_view where) {
    try {
        // Rethrows the exception being handled to learn its type; with none in flight, this ends
        // the program through std::terminate.
        throw;
    } catch (const std::exception& e) {
        LogException(std::string(e.what()) + " (in " + std::string(where) + ")");
    } catch (...) {
        LogException("unknown error (in " + std::string(where) + ")");
    }
}

}  // namespace engine
