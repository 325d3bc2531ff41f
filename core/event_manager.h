// The event bus: notifications by int or text key from any thread to handlers on the main thread.
//
// On the main thread DispatchEvent delivers at once; on any other thread it queues the event, and the
// per-frame drain delivers the queued events in queue order. Each delivery calls the key's host handlers
// in registration order, then the script dispatcher (when a Lua state is there to receive it).
// Registration and delivery run on the main thread only.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "core/base.h"
#include "core/containers/concurrent_queue.h"

namespace core {

// Event names shared by the client, the code modules and the scripts.
struct EventDef {
    static constexpr std::string_view UI_ON_VERSIONUPDATE_MESSAGE = "ui_on_versionupdate_message";
    static constexpr std::string_view UI_ON_HOFIX_NEED_RESTART = "ui_on_hotfix_need_restart";
    static constexpr std::string_view DOWNLOAD_USE_MOBILE_DATA = "DOWNLOAD_USE_MOBILE_DATA";
    static constexpr std::string_view DOWNLOAD_USE_WIFI = "DOWNLOAD_USE_WIFI";
    static constexpr std::string_view SYS_ANOTHER_DAY = "sys_another_day";
    static constexpr std::string_view SYS_TCP_CONNECT_FINISH = "sys_tcp_connect_success";
    static constexpr std::string_view SYS_TCP_DISCONNECTED = "sys_tcp_disconnected";
    static constexpr std::string_view SYS_TCP_RECONNECT_FAIL = "sys_tcp_reconnect_fail";
    static constexpr std::string_view UNZIP_PROGRESS = "UNZIP_PROGRESS";
    static constexpr std::string_view CHECK_CONFIGMD5_PROGRESS = "CHECK_CONFIGMD5_PROGRESS";
    static constexpr std::string_view WRITE_FILE_ERROR = "WRITE_FILE_ERROR";
    static constexpr std::string_view DOWNLOAD_FILE_START = "DOWNLOAD_FILE_START";
    static constexpr std::string_view DOWNLOAD_FILE_UPDATE = "DOWNLOAD_FILE_UPDATE";
    static constexpr std::string_view DOWNLOAD_FILE_ERROR = "DOWNLOAD_FILE_ERROR";
    static constexpr std::string_view DOWNLOAD_FILE_PAUSE = "DOWNLOAD_FILE_PAUSE";
    static constexpr std::string_view DOWNLOAD_FILE_SUCCESS = "DOWNLOAD_FILE_SUCCESS";
};

// A host-side event handler. Copies of one handler are the same handler (for UnregisterEvent); a
// handler made with an identity (a script's function) equals every handler made with that identity.
// A default-constructed handler is null.
class EventHandler {
  public:
    using Fn = std::function<void(const std::any& param)>;

    EventHandler() = default;
    EventHandler(std::nullptr_t) {}
    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, EventHandler> && std::is_invocable_v<F&, const std::any&>)
        EventHandler(F fn)
        : fn_(std::make_shared<Fn>(std::move(fn))), identity_(fn_.get()) {}
    EventHandler(Fn fn, const void* identity)
        : fn_(std::make_shared<Fn>(std::move(fn))), identity_(identity ? identity : fn_.get()) {}

    explicit operator bool() const { return fn_ && *fn_; }
    void operator()(const std::any& param) const { (*fn_)(param); }
    friend bool operator==(const EventHandler& a, const EventHandler& b) {
        return a.identity_ == b.identity_;
    }

  private:
    std::shared_ptr<Fn> fn_;
    const void* identity_ = nullptr;
};

class EventManager : public Manager {
  public:
    enum class EventTypeEnum { INT = 0, STRING = 1 };

    // One queued event.
    struct XEvent {
        EventTypeEnum EventType = EventTypeEnum::INT;
        int32_t id = 0;
        std::string strId;
        std::any param;
    };

    // An event's key as the script dispatcher sees it: a number or a text.
    using EventKey = std::variant<int32_t, std::string_view>;
    // The step into the scripts, installed while a Lua state exists; its exceptions end the delivery.
    using ScriptDispatcher = std::function<void(const EventKey& key, const std::any& param)>;

    // Records the creating thread as the main thread.
    EventManager();

    // Each frame: the drain of the events queued by other threads.
    void Update() override;

    bool IsMainThread() const { return std::this_thread::get_id() == mainThreadId; }

    void RegisterEvent(int32_t id, EventHandler handler);
    void RegisterEvent(std::string_view id, EventHandler handler);
    // Removes the most recent registration of the handler; a key left without handlers is forgotten.
    void UnregisterEvent(int32_t id, const EventHandler& handler);
    void UnregisterEvent(std::string_view id, const EventHandler& handler);

    // Delivers at once on the main thread (a handler's exception leaves here); queues on any other.
    void DispatchEvent(int32_t id, std::any param);
    void DispatchEvent(std::string_view id, std::any param);

    // Forgets every int-keyed handler; text-keyed handlers and queued events stay.
    void Clear();

    // The per-frame drain: delivers every queued event, oldest first, including those queued meanwhile.
    // An exception from a delivery leaves here; that event is gone and the rest stay queued.
    void DrainQueuedEvents();

    void SetScriptDispatcher(ScriptDispatcher dispatcher) { scriptDispatcher_ = std::move(dispatcher); }

    // Whether a key has host handlers registered (an empty list made by a null handler counts).
    bool HasEvent(int32_t id) const { return _eventMap.count(id) != 0; }
    bool HasEvent(std::string_view id) const { return _strEventMap.find(id) != _strEventMap.end(); }

  private:
    using HandlerList = std::vector<EventHandler>;

    template <class Map, class Key>
    static void Register(Map& map, const Key& id, EventHandler handler);
    template <class Map, class Key>
    static void Unregister(Map& map, const Key& id, const EventHandler& handler);
    template <class Map, class Key>
    void Deliver(const Map& map, const Key& id, const EventKey& key, const std::any& param);

    void Deliver(int32_t id, const std::any& param);
    void Deliver(std::string_view id, const std::any& param);

    std::map<int32_t, HandlerList> _eventMap;
    std::map<std::string, HandlerList, std::less<>> _strEventMap;
    ConcurrentQueue<std::unique_ptr<XEvent>> _tobeDispatchedEvents;
    std::thread::id mainThreadId;
    ScriptDispatcher scriptDispatcher_;
};

}  // namespace core
