#include "resources/res_events.h"

#include <mutex>

#include "frame/core/app_facade.h"
#include "frame/core/event_manager.h"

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

void RouteEventsTo(frame::EventManager* manager) {
    if (!manager) return SetEventSink(nullptr);
    SetEventSink(
        [manager](const std::string& name, const std::any& param) { manager->DispatchEvent(name, param); });
}

void EnsureEventRoute() {
    {
        std::lock_guard lock(g_sinkMutex);
        if (g_sink) return;
    }
    if (auto* manager = frame::AppFacade::Instance()->eventManager()) RouteEventsTo(manager);
}

}  // namespace res
