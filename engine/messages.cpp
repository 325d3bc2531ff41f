#include "engine/messages.h"

#include <mutex>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/log.h"

namespace engine {
namespace {
struct Message {
    std::string object, method, text;
};
std::mutex queueMutex;
std::vector<Message> queue;

bool Deliver(const Message& m) {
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

}  // namespace engine
