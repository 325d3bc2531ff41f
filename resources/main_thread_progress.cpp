#include "resources/main_thread_progress.h"

#include <deque>
#include <memory>
#include <mutex>

#include "frame/core/event_manager.h"
#include "resources/res_events.h"

namespace res {

namespace {

struct Pending {
    std::mutex mutex;
    std::deque<std::function<void()>> calls;
};

Pending& P() {
    static Pending pending;
    return pending;
}

void RunPending() {
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard lock(P().mutex);
            if (P().calls.empty()) return;
            call = std::move(P().calls.front());
            P().calls.pop_front();
        }
        call();
    }
}

}  // namespace

std::function<void(float)> OnMainThread(frame::EventManager& events, std::function<void(float)> callback) {
    if (!callback) return nullptr;
    // One registration per bus: the handler has a fixed identity, so removing it first keeps one.
    static const char identity = 0;
    const frame::EventHandler runner([](const std::any&) { RunPending(); }, &identity);
    events.UnregisterEvent(kUnzipProgressEvent, runner);
    events.RegisterEvent(kUnzipProgressEvent, runner);
    auto shared = std::make_shared<std::function<void(float)>>(std::move(callback));
    frame::EventManager* bus = &events;
    return [shared, bus](float value) {
        if (bus->IsMainThread()) return (*shared)(value);
        std::lock_guard lock(P().mutex);
        P().calls.push_back([shared, value] { (*shared)(value); });
    };
}

}  // namespace res
