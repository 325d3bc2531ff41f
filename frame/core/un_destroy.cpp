/*
 * Keeps an object across scene loads, and runs subscribed callbacks on each FirstExecution update.
 * The subscriber list is never edited in place: a change swaps in a new copy, so a reader keeps
 * the list it loaded.
 */
#include "frame/core/un_destroy.h"

#include <atomic>
#include <memory>
#include <vector>

#include "engine/game_object.h"

namespace frame {
namespace {
struct Subscriber {
    int id;
    FirstExecution::Callback callback;
};
using List = std::vector<Subscriber>;

std::atomic<std::shared_ptr<const List>>& Subscribers() {
    // Created on first use, so it exists even for a subscriber that runs during static
    // initialisation.
    static std::atomic<std::shared_ptr<const List>> list{std::make_shared<const List>()};
    return list;
}
std::atomic<int> nextId{1};

// Replaces the list with change(copy), retrying while another change came in between.
template <class Change>
void ChangeSubscribers(Change change) {
    auto& slot = Subscribers();
    auto current = slot.load();
    for (;;) {
        auto next = std::make_shared<List>(*current);
        change(*next);
        if (slot.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next)))) return;
    }
}
}  // namespace

void UnDestroy::Start() {
    engine::DontDestroyOnLoad(gameObject());
}

int FirstExecution::SubscribePreUpdate(Callback callback) {
    int id = nextId++;
    // The callback is copied, not moved, because a retry runs this change again.
    ChangeSubscribers([&](List& list) { list.push_back({id, callback}); });
    return id;
}

void FirstExecution::UnsubscribePreUpdate(int id) {
    ChangeSubscribers(
        [id](List& list) { std::erase_if(list, [id](const Subscriber& s) { return s.id == id; }); });
}

void FirstExecution::Update() {
    // Callbacks may subscribe or unsubscribe while this loop runs; the change shows from the next
    // update.
    auto list = Subscribers().load();
    for (auto& s : *list) s.callback();
}

}  // namespace frame
