/*
 * Plays the dependency check and the messaging SDK with tasks that stay open until a test ends
 * them. An async call queues a task source and returns its task; the test takes the oldest source
 * with the matching Take method and settles it. Handlers live in maps keyed by id, and delivery
 * runs copies of them. One mutex per fake guards the queues, maps and call lines, and it is not
 * held while handlers run.
 */
#include "engine/testing/fake_firebase.h"

#include <stdexcept>

namespace engine::testing {

// ---- FakeFirebaseApp ----

TaskSource<DependencyStatus> FakeFirebaseApp::TakeCheck() {
    std::lock_guard lock(mutex_);
    if (pending_.empty()) throw std::logic_error("no dependency check is pending");
    auto source = pending_.front();
    pending_.pop_front();
    return source;
}

Task<DependencyStatus> FakeFirebaseApp::CheckAndFixDependenciesAsync() {
    std::lock_guard lock(mutex_);
    // Counted before the mode is looked at, so checks that throw or return an empty task count
    // too.
    ++checks;
    if (mode == Mode::Throw) throw std::runtime_error("Google Play services missing");
    // Nothing is queued in this mode or when throwing, so TakeCheck has no source to return for
    // such a check.
    if (mode == Mode::EmptyTask) return {};
    pending_.emplace_back();
    return pending_.back().task();
}

// ---- FakeFirebaseMessaging ----

template <class T>
TaskSource<T> FakeFirebaseMessaging::Take(std::deque<TaskSource<T>>& from) {
    // Locks nothing itself: the caller must already hold mutex_, as the three public Take methods
    // do.
    if (from.empty()) throw std::logic_error("no such task is pending");
    auto source = from.front();
    from.pop_front();
    return source;
}

std::vector<std::string> FakeFirebaseMessaging::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}
std::size_t FakeFirebaseMessaging::MessageHandlers() const {
    std::lock_guard lock(mutex_);
    return messages_.size();
}
std::size_t FakeFirebaseMessaging::TokenHandlers() const {
    std::lock_guard lock(mutex_);
    return tokens_.size();
}

void FakeFirebaseMessaging::DeliverMessage(const FirebaseMessage& message) {
    std::vector<MessageHandler> handlers;
    {
        std::lock_guard lock(mutex_);
        // The map is ordered by id and ids grow, so handlers run in the order they were added.
        for (auto& [id, h] : messages_) handlers.push_back(h);
    }
    // The lock is released by now because std::mutex is not recursive: a handler may add or remove
    // handlers without deadlock. Such changes show from the next delivery on, so a handler removed
    // midway still gets this message.
    for (auto& h : handlers) h(message);
}
void FakeFirebaseMessaging::DeliverToken(const std::string& token) {
    std::vector<TokenHandler> handlers;
    {
        std::lock_guard lock(mutex_);
        for (auto& [id, h] : tokens_) handlers.push_back(h);
    }
    for (auto& h : handlers) h(token);
}

TaskSource<> FakeFirebaseMessaging::TakePermission() {
    std::lock_guard lock(mutex_);
    return Take(permissions_);
}
TaskSource<std::string> FakeFirebaseMessaging::TakeToken() {
    std::lock_guard lock(mutex_);
    return Take(tokenFetches_);
}
TaskSource<> FakeFirebaseMessaging::TakeTopic() {
    std::lock_guard lock(mutex_);
    return Take(topics_);
}

int FakeFirebaseMessaging::AddMessageReceived(MessageHandler handler) {
    std::lock_guard lock(mutex_);
    // Both kinds of handler draw ids from last_, so the first id is 1 and a message id never
    // equals a token id. Passing an id to the wrong remove method therefore erases nothing.
    messages_[++last_] = std::move(handler);
    return last_;
}
void FakeFirebaseMessaging::RemoveMessageReceived(int id) {
    std::lock_guard lock(mutex_);
    messages_.erase(id);
}
int FakeFirebaseMessaging::AddTokenReceived(TokenHandler handler) {
    std::lock_guard lock(mutex_);
    tokens_[++last_] = std::move(handler);
    return last_;
}
void FakeFirebaseMessaging::RemoveTokenReceived(int id) {
    std::lock_guard lock(mutex_);
    tokens_.erase(id);
}

Task<> FakeFirebaseMessaging::RequestPermissionAsync() {
    std::lock_guard lock(mutex_);
    calls_.push_back("RequestPermissionAsync");
    permissions_.emplace_back();
    return permissions_.back().task();
}
Task<std::string> FakeFirebaseMessaging::GetTokenAsync() {
    std::lock_guard lock(mutex_);
    calls_.push_back("GetTokenAsync");
    tokenFetches_.emplace_back();
    return tokenFetches_.back().task();
}
Task<> FakeFirebaseMessaging::SubscribeAsync(const std::string& topic) {
    std::lock_guard lock(mutex_);
    calls_.push_back("SubscribeAsync(" + topic + ")");
    topics_.emplace_back();
    return topics_.back().task();
}
Task<> FakeFirebaseMessaging::UnsubscribeAsync(const std::string& topic) {
    std::lock_guard lock(mutex_);
    calls_.push_back("UnsubscribeAsync(" + topic + ")");
    // Shares topics_ with SubscribeAsync, so after a subscribe and then an unsubscribe, TakeTopic
    // yields the subscribe first.
    topics_.emplace_back();
    return topics_.back().task();
}

}  // namespace engine::testing
