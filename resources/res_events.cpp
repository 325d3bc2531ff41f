#include "resources/res_events.h"

#include <mutex>

namespace res {

namespace {
std::mutex g_sinkMutex;
EventSink g_sink;
}  // namespace

void RaiseEvent(std::string_view name, std::any param) {
    EventSink sink;
    {
        std::lock_guard lock(g_sinkMutex);
        sink = g_sink;
    }
    if (sink) sink(std::string(name), param);
}

void SetEventSink(EventSink sink) {
    std::lock_guard lock(g_sinkMutex);
    g_sink = std::move(sink);
}

}  // namespace res
