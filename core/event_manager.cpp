/*
 * Routes events to handlers by int or text key, with one template set serving both maps. A
 * dispatch on the main thread goes straight to Deliver; on another thread it becomes a queued
 * XEvent, which Update later drains through the same Deliver. Only that queue is locked; the
 * handler maps and the script dispatcher are not.
 */
#include "core/event_manager.h"

#include <algorithm>

namespace core {

EventManager::EventManager() : mainThreadId(std::this_thread::get_id()) {}

void EventManager::Update() {
    Manager::Update();
    DrainQueuedEvents();
}

template <class Map, class Key>
void EventManager::Register(Map& map, const Key& id, EventHandler handler) {
    auto it = map.find(id);
    // The entry is made even for a null handler, so HasEvent then answers true for the key.
    if (it == map.end()) it = map.emplace(typename Map::key_type(id), HandlerList{}).first;
    if (handler) it->second.push_back(std::move(handler));
}

template <class Map, class Key>
void EventManager::Unregister(Map& map, const Key& id, const EventHandler& handler) {
    auto it = map.find(id);
    if (it == map.end()) return;
    auto& list = it->second;
    auto last = std::find(list.rbegin(), list.rend(), handler);
    // A reverse iterator's base() lies one past its element, hence the step. In a list A, B, A the
    // last A is index 2: base() is 3, and after std::next it is 2.
    if (last != list.rend()) list.erase(std::next(last).base());
    if (list.empty()) map.erase(it);
}

template <class Map, class Key>
void EventManager::Deliver(const Map& map, const Key& id, const EventKey& key, const std::any& param) {
    auto it = map.find(id);
    if (it != map.end() && !it->second.empty()) {
        // A snapshot: handlers may register or unregister while the event is delivered.
        const HandlerList handlers = it->second;
        // A handler unregistered during this loop is still called, and one registered is first
        // called on the next delivery. An exception skips the remaining handlers and the script
        // dispatcher.
        for (const auto& h : handlers) h(param);
    }
    if (scriptDispatcher_) {
        // The copy keeps the running function alive if the call replaces or clears the dispatcher.
        auto dispatcher = scriptDispatcher_;
        dispatcher(key, param);
    }
}

void EventManager::Deliver(int32_t id, const std::any& param) {
    Deliver(_eventMap, id, EventKey(id), param);
}

void EventManager::Deliver(std::string_view id, const std::any& param) {
    Deliver(_strEventMap, id, EventKey(id), param);
}

void EventManager::RegisterEvent(int32_t id, EventHandler handler) {
    Register(_eventMap, id, std::move(handler));
}

void EventManager::RegisterEvent(std::string_view id, EventHandler handler) {
    Register(_strEventMap, id, std::move(handler));
}

void EventManager::UnregisterEvent(int32_t id, const EventHandler& handler) {
    Unregister(_eventMap, id, handler);
}

void EventManager::UnregisterEvent(std::string_view id, const EventHandler& handler) {
    Unregister(_strEventMap, id, handler);
}

void EventManager::DispatchEvent(int32_t id, std::any param) {
    if (IsMainThread()) {
        Deliver(id, param);
        return;
    }
    auto e = std::make_unique<XEvent>();
    e->EventType = EventTypeEnum::INT;
    e->id = id;
    e->param = std::move(param);
    _tobeDispatchedEvents.Enqueue(std::move(e));
}

void EventManager::DispatchEvent(std::string_view id, std::any param) {
    if (IsMainThread()) {
        Deliver(id, param);
        return;
    }
    auto e = std::make_unique<XEvent>();
    e->EventType = EventTypeEnum::STRING;
    // The text is copied because the caller's view may be gone by the time the queue is drained.
    e->strId = std::string(id);
    e->param = std::move(param);
    _tobeDispatchedEvents.Enqueue(std::move(e));
}

void EventManager::Clear() {
    _eventMap.clear();
}

void EventManager::DrainQueuedEvents() {
    // An empty queue answers null, which ends the loop. The queue's lock is released before
    // delivery, so other threads can keep adding events while handlers run.
    while (auto e = _tobeDispatchedEvents.Dequeue()) {
        if (e->EventType == EventTypeEnum::STRING)
            Deliver(std::string_view(e->strId), e->param);
        else
            Deliver(e->id, e->param);
    }
}

}  // namespace core
