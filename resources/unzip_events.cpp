/*
 * Passes events to one process-wide sink, copied under the mutex but called outside it, so a sink
 * may itself raise events or replace the sink.
 */
#include "resources/unzip_events.h"

#include <mutex>

namespace res {

namespace {
std::mutex g_sinkMutex;
UnzipEventSink g_sink;
}  // namespace

void RaiseUnzipEvent(const char* name, float value) {
    UnzipEventSink sink;
    {
        std::lock_guard lock(g_sinkMutex);
        sink = g_sink;
    }
    if (sink) sink(name, value);
}

void SetUnzipEventSink(UnzipEventSink sink) {
    std::lock_guard lock(g_sinkMutex);
    g_sink = std::move(sink);
}

}  // namespace res
