/*
 * Carries text messages and pieces of work to the main thread through one queue guarded by a
 * mutex. A message sent on the main thread skips the queue and is delivered inside the call;
 * messages from other threads, and work from any thread, wait for DeliverQueuedMessages, which
 * Player::Step calls early in the frame. Both paths end in Deliver.
 */
#include "engine/messages.h"

#include <functional>
#include <mutex>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/log.h"

namespace engine {
namespace {
// A message to a named object, or (when work is set) a piece of work for the main thread.
struct Message {
    std::string object, method, text;
    std::function<void()> work;
};
std::mutex queueMutex;
std::vector<Message> queue;

bool Deliver(const Message& m) {
    if (m.work) {
        try {
            m.work();
        } catch (...) {
            Debug::LogCurrentException("main-thread work");
        }
        return true;
    }
    GameObject* object = GameObject::Find(m.object);
    if (!object) {
        Debug::LogWarning("SendMessage " + m.method + ": no object named '" + m.object + "'");
        return false;
    }
    bool delivered = false;
    for (Component* c : object->Components()) {
        const auto* handler = c->FindMessage(m.method);
        if (!handler) continue;
        delivered = true;
        try {
            (*handler)(m.text);
        } catch (...) {
            // Caught per handler, so one that throws still counts as delivered and the remaining
            // components get the message.
            Debug::LogCurrentException(m.method);
        }
    }
    if (!delivered) Debug::LogWarning("SendMessage " + m.method + " has no receiver on '" + m.object + "'");
    return delivered;
}
}  // namespace

namespace detail {
void DeliverQueuedMessages() {
    std::vector<Message> pending;
    {
        std::lock_guard lock(queueMutex);
        // Swapping the queue out lets Deliver run without the lock; a handler that calls
        // RunOnMainThread would otherwise lock the mutex twice on one thread.
        pending.swap(queue);
    }
    for (auto& m : pending) Deliver(m);
}
}  // namespace detail

bool SendMessage(const std::string& objectName, const std::string& method, const std::string& text) {
    if (!Logger::OnMainThread()) {
        std::lock_guard lock(queueMutex);
        queue.push_back({objectName, method, text});
        return true;
    }
    return Deliver({objectName, method, text});
}

void RunOnMainThread(std::function<void()> work) {
    std::lock_guard lock(queueMutex);
    queue.push_back({{}, {}, {}, std::move(work)});
}

}  // namespace engine
