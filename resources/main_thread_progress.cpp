#include "resources/main_thread_progress.h"

#include <deque>
#include <memory>
#include <mutex>
#include <set>

#include "frame/core/event_manager.h"
#include "resources/res_events.h"

namespace res {

namespace {

struct Pending {
    std::mutex mutex;
    std::deque<std::function<void()>> calls;
    std::set<const frame::EventManager*> hooked;  // main thread only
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
    if (P().hooked.insert(&events).second)
        events.RegisterEvent(kUnzipProgressEvent, [](const std::any&) { RunPending(); });
    auto shared = std::make_shared<std::function<void(float)>>(std::move(callback));
    frame::EventManager* bus = &events;
    return [shared, bus](float value) {
        if (bus->IsMainThread()) return (*shared)(value);
        std::lock_guard lock(P().mutex);
        P().calls.push_back([shared, value] { (*shared)(value); });
    };
}

}  // namespace res
