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
    std::thread::id mainThread;
    bool mainThreadSet = false;
};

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
    std::lock_guard lock(S().mutex);
    S().mainThread = std::this_thread::get_id();
    S().mainThreadSet = true;
}

bool Logger::OnMainThread() {
    std::lock_guard lock(S().mutex);
    if (!S().mainThreadSet) {
        S().mainThread = std::this_thread::get_id();
        S().mainThreadSet = true;
    }
    return S().mainThread == std::this_thread::get_id();
}

void Logger::Write(LogType type, std::string_view message, std::string_view stackTrace) {
    if (Rank(type) > Rank(Filter())) return;
    if (!OnMainThread()) {
        std::lock_guard lock(S().mutex);
        S().queue.push_back({type, std::string(message), std::string(stackTrace)});
        return;
    }
    Deliver(type, std::string(message), std::string(stackTrace));
}

void Logger::DeliverQueued() {
    std::vector<Queued> pending;
    {
        std::lock_guard lock(S().mutex);
        pending.swap(S().queue);
    }
    for (auto& q : pending) Deliver(q.type, q.message, q.stackTrace);
}

void Logger::Reset() {
    std::lock_guard lock(S().mutex);
    S().callbacks.clear();
    S().queue.clear();
    S().filter = static_cast<int>(LogType::Log);
    S().mainThread = std::this_thread::get_id();
    S().mainThreadSet = true;
}

void Debug::LogCurrentException(std::string_view where) {
    try {
        throw;
    } catch (const std::exception& e) {
        LogException(std::string(e.what()) + " (in " + std::string(where) + ")");
    } catch (...) {
        LogException("unknown error (in " + std::string(where) + ")");
    }
}

}  // namespace engine
