#include "resources/res_events.h"

#include <deque>
#include <exception>
#include <mutex>

#include "core/app_facade.h"
#include "core/event_manager.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/object.h"

namespace res {

namespace {

// An event, or a call, that another thread left for the main thread.
struct Raised {
    std::string name;
    std::any param;
    std::function<void()> call;
};

// Shared with every thread; kept for the whole process so that a job still running at exit finds it.
struct Relay {
    std::mutex mutex;
    std::deque<Raised> pending;
    EventSink sink;
};

Relay& R() {
    static Relay* relay = new Relay;
    return *relay;
}

// Main thread only.
bool g_routed = false;
engine::Ref<core::EventManager> g_route;
engine::Ref<engine::Component> g_stepper;

// Steps the relay once a frame, beside the event manager's own drain.
class EventRelay : public engine::Component {
  public:
    void Update() override { DeliverRaisedEvents(); }
};

void Deliver(const Raised& item) {
    try {
        if (item.call) {
            item.call();
        } else if (core::EventManager* target = EventTarget()) {
            target->DispatchEvent(item.name, item.param);
        }
    } catch (...) {
        engine::Debug::LogCurrentException(item.call ? "a call sent to the main thread"
                                                     : "event " + item.name);
    }
}

std::size_t PendingCount() {
    std::lock_guard lock(R().mutex);
    return R().pending.size();
}

bool TakeNext(Raised& item) {
    std::lock_guard lock(R().mutex);
    if (R().pending.empty()) return false;
    item = std::move(R().pending.front());
    R().pending.pop_front();
    return true;
}

void Queue(Raised item) {
    std::lock_guard lock(R().mutex);
    R().pending.push_back(std::move(item));
}

}  // namespace

void RaiseEvent(std::string_view name, std::any param) {
    EventSink sink;
    {
        std::lock_guard lock(R().mutex);
        sink = R().sink;
    }
    if (sink) return sink(std::string(name), param);
    Raised item{std::string(name), std::move(param), nullptr};
    if (!engine::Logger::OnMainThread()) return Queue(std::move(item));
    DeliverRaisedEvents();  // what other threads raised before comes first
    Deliver(item);
}

void PostToMainThread(std::function<void()> call) {
    if (!call) return;
    if (!engine::Logger::OnMainThread()) return Queue({std::string(), std::any(), std::move(call)});
    DeliverRaisedEvents();
    call();
}

void DeliverRaisedEvents() {
    // Only what is there now: a job that raises without pause must not keep the main thread here.
    Raised item;
    for (std::size_t n = PendingCount(); n > 0 && TakeNext(item); --n) Deliver(item);
}

void SetEventSink(EventSink sink) {
    std::lock_guard lock(R().mutex);
    R().sink = std::move(sink);
}

void RouteEventsTo(core::EventManager* manager) {
    engine::Logger::OnMainThread();  // the caller's thread is the main one from here on
    SetEventSink(nullptr);
    g_routed = manager != nullptr;
    g_route = manager;
}

core::EventManager* EventTarget() {
    if (g_routed) return g_route.get();
    try {
        return core::AppFacade::Instance()->eventManager();
    } catch (const std::exception&) {
        return nullptr;  // something else is registered under the name
    }
}

void EnsureEventRoute() {
    engine::Logger::OnMainThread();
    if (g_stepper) return;
    // The application's object outlives scene loads and most managers; another route's object may not.
    engine::GameObject* host = core::AppFacade::Instance()->AppGameManager();
    if (!host) {
        core::EventManager* target = EventTarget();
        host = target ? target->gameObject() : nullptr;
    }
    if (host) g_stepper = host->AddComponent<EventRelay>();
}

}  // namespace res
