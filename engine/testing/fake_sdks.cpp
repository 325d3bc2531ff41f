/*
 * Imitates the advertising id, social login and attribution SDKs by recording requests and leaving
 * the answers to the test. Callbacks for ids, logins and graph requests wait in separate first-in,
 * first-out queues, and the matching Answer or Complete method serves the oldest, returning false
 * when none waits. Initialisation keeps a single stored callback instead of a queue. The
 * attribution fake has no callbacks and guards its records with a mutex, which the other two do
 * without.
 */
#include "engine/testing/fake_sdks.h"

namespace engine::testing {

// ---- FakeAdvertisingId ----

bool FakeAdvertisingId::Request(AdvertisingIdCallback callback) {
    ++requests;
    pending_.push_back(std::move(callback));
    return true;
}

bool FakeAdvertisingId::Answer(const std::string& id, bool trackingEnabled, const std::string& error) {
    if (pending_.empty()) return false;
    auto callback = std::move(pending_.front());
    // Removed before it runs, so a callback that requests again is queued behind the others
    // instead of disturbing this answer.
    pending_.pop_front();
    if (callback) callback(id, trackingEnabled, error);
    return true;
}

// ---- FakeFacebookSdk ----

void FakeFacebookSdk::Init(const std::string& id, std::function<void()> onInit,
                           std::function<void(bool)> onHide) {
    calls.push_back("Init");
    appId = id;
    onInit_ = std::move(onInit);
    onHide_ = std::move(onHide);
    // With initAnswer set, onInit runs inside Init, before it returns; otherwise it waits until
    // the test calls CompleteInit. The callbacks are stored first because CompleteInit uses
    // onInit_.
    if (initAnswer) CompleteInit(*initAnswer);
}

void FakeFacebookSdk::CompleteInit(bool succeeded) {
    // Set before the callback, which gets no argument and can learn the outcome from this flag.
    initialized = succeeded;
    // The callback stays stored, so another CompleteInit runs it again.
    if (onInit_) onInit_();
}

void FakeFacebookSdk::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                               std::function<void(const FacebookLoginResult&)> callback) {
    std::string list;
    for (const auto& p : permissions) list += (list.empty() ? "" : ", ") + p;
    calls.push_back("LogInWithReadPermissions(" + list + ")");
    logins_.push_back(std::move(callback));
}

bool FakeFacebookSdk::CompleteLogin(const FacebookLoginResult& result, bool loggedInAfter) {
    if (logins_.empty()) return false;
    auto callback = std::move(logins_.front());
    logins_.pop_front();
    // The login state comes from the test's argument, not from the result, and is updated before
    // the callback so that the callback sees it.
    loggedIn = loggedInAfter;
    // A login that fails or brings no token leaves the earlier token in place.
    if (loggedInAfter && result.accessToken) accessToken = result.accessToken;
    if (callback) callback(result);
    return true;
}

void FakeFacebookSdk::LogOut() {
    calls.push_back("LogOut");
    loggedIn = false;
}

void FakeFacebookSdk::API(const std::string& path, HttpMethod method,
                          std::function<void(const FacebookGraphResult*)> callback) {
    const char* m = method == HttpMethod::GET ? "GET" : method == HttpMethod::POST ? "POST" : "DELETE";
    calls.push_back("API(" + path + ", " + m + ")");
    graphs_.push_back(std::move(callback));
}

bool FakeFacebookSdk::CompleteGraph(const FacebookGraphResult* result) {
    if (graphs_.empty()) return false;
    auto callback = std::move(graphs_.front());
    graphs_.pop_front();
    // The pointer is passed on unchanged, so a test can deliver null as the result.
    if (callback) callback(result);
    return true;
}

void FakeFacebookSdk::LogPurchase(float value, const std::string& currency,
                                  const FacebookParameters& parameters) {
    // Purchases and app events go to their own lists and add no line to calls.
    purchases.push_back({value, currency, parameters});
}

void FakeFacebookSdk::LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                                  const std::optional<FacebookParameters>& parameters) {
    appEvents.push_back({name, valueToSum, parameters});
}

// ---- FakeAttributionSdk ----

std::vector<std::string> FakeAttributionSdk::Calls() const {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so a test can read it while other threads go on
    // recording.
    return calls_;
}
std::vector<FakeAttributionSdk::Event> FakeAttributionSdk::Events() const {
    std::lock_guard lock(mutex_);
    return events_;
}
void FakeAttributionSdk::InitSDK(const std::string& devKey, const std::string& appId) {
    std::lock_guard lock(mutex_);
    calls_.push_back("InitSDK(" + devKey + ", " + appId + ")");
}
void FakeAttributionSdk::SetIsDebug(bool debug) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::string("SetIsDebug(") + (debug ? "true" : "false") + ")");
}
void FakeAttributionSdk::StartSDK() {
    std::lock_guard lock(mutex_);
    calls_.push_back("StartSDK");
}
void FakeAttributionSdk::SendEvent(const std::string& name, const std::optional<TextMap>& values) {
    std::lock_guard lock(mutex_);
    calls_.push_back("SendEvent(" + name + ")");
    // Both records are added under one lock, so events_ keeps the same order as the SendEvent
    // lines; the values are stored here alone.
    events_.push_back({name, values});
}

}  // namespace engine::testing
