/*
 * Holds the PreUpdate subscribers in a shared list that is replaced, never edited. Subscribing and
 * unsubscribing copy the list under the mutex and install the copy, while Update takes a handle to
 * the current one and calls it unlocked.
 */
#include "core/un_destroy.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/game_object.h"

namespace core {
namespace {
struct Subscriber {
    int id;
    FirstExecution::Callback callback;
};
using List = std::vector<Subscriber>;

// Copy on write: a change installs a new list, so a frame that is calling the old one is not disturbed.
std::mutex subscribersMutex;
std::shared_ptr<const List> subscribers = std::make_shared<const List>();
std::atomic<int> nextId{1};

template <class Change>
void ChangeSubscribers(Change change) {
    std::lock_guard lock(subscribersMutex);
    auto next = std::make_shared<List>(*subscribers);
    change(*next);
    subscribers = std::move(next);
}

std::shared_ptr<const List> Snapshot() {
    std::lock_guard lock(subscribersMutex);
    return subscribers;
}
}  // namespace

void UnDestroy::Start() {
    engine::DontDestroyOnLoad(gameObject());
}

int FirstExecution::SubscribePreUpdate(Callback callback) {
    int id = nextId++;
    ChangeSubscribers([&](List& list) { list.push_back({id, callback}); });
    return id;
}

void FirstExecution::UnsubscribePreUpdate(int id) {
    ChangeSubscribers(
        [id](List& list) { std::erase_if(list, [id](const Subscriber& s) { return s.id == id; }); });
}

void FirstExecution::Update() {
    auto list = Snapshot();
    // A callback may subscribe or unsubscribe here without a deadlock. The change counts from the
    // next snapshot, so a subscriber just removed can still be called in this pass.
    for (auto& s : *list) s.callback();
}

}  // namespace core
