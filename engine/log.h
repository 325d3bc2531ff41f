// The engine log: levelled messages, a filter level, and message callbacks that run on the main thread.
//
// A message logged on the main thread reaches the callbacks at once. A message logged on any other
// thread is queued and delivered at the next frame's end (Player calls DeliverQueued), so a sink sees
// every message once and never concurrently.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

const char* LogTypeName(LogType type);

using LogCallback =
    std::function<void(const std::string& message, const std::string& stackTrace, LogType type)>;

class Logger {
  public:
    // Messages above the filter (less severe) are dropped; Log lets everything through.
    static void SetFilter(LogType filter);
    static LogType Filter();

    // Adds a callback; the returned id removes it again.
    static int AddCallback(LogCallback callback);
    static void RemoveCallback(int id);

    static void Write(LogType type, std::string_view message, std::string_view stackTrace = {});

    // Called by the frame loop at the end of each frame, on the main thread.
    static void DeliverQueued();

    // The thread that owns the callbacks; the thread that first uses the logger unless set.
    static void SetMainThread();
    static bool OnMainThread();

    // For tests: drop callbacks and queued messages, reset the filter.
    static void Reset();
};

namespace Debug {
inline void Log(std::string_view message) {
    Logger::Write(LogType::Log, message);
}
inline void LogWarning(std::string_view message) {
    Logger::Write(LogType::Warning, message);
}
inline void LogError(std::string_view message) {
    Logger::Write(LogType::Error, message);
}
inline void LogException(std::string_view message, std::string_view stackTrace = {}) {
    Logger::Write(LogType::Exception, message, stackTrace);
}
// Inside a catch block: logs the exception being handled as one Exception message, "<what> (in <where>)",
// so where it was caught stays with it in every sink.
void LogCurrentException(std::string_view where);
}  // namespace Debug

}  // namespace engine
