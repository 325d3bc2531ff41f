// Recording fakes of the dependency check, the push-messaging SDK and the analytics SDK. Each call that
// answers with a task leaves its task's source pending, so a test ends it when (and how) it likes, from
// any thread; handlers run on the thread that delivers a message or token.
#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/firebase_analytics.h"
#include "engine/firebase_app.h"
#include "engine/firebase_messaging.h"

namespace engine::testing {

class FakeFirebaseApp : public FirebaseApp {
  public:
    // What the next checks answer: a pending task (the default), an empty task, or a raise.
    enum class Mode { Pending, EmptyTask, Throw };
    Mode mode = Mode::Pending;
    int checks = 0, defaultInstances = 0;

    // The oldest pending check.
    TaskSource<DependencyStatus> TakeCheck();

    Task<DependencyStatus> CheckAndFixDependenciesAsync() override;
    void DefaultInstance() override { ++defaultInstances; }

  private:
    std::mutex mutex_;
    std::deque<TaskSource<DependencyStatus>> pending_;
};

class FakeFirebaseMessaging : public FirebaseMessaging {
  public:
    // "RequestPermissionAsync", "GetTokenAsync", "SubscribeAsync(topic)", "UnsubscribeAsync(topic)".
    std::vector<std::string> Calls() const;
    std::size_t MessageHandlers() const;
    std::size_t TokenHandlers() const;
    // Calls every installed handler on this thread.
    void DeliverMessage(const FirebaseMessage& message);
    void DeliverToken(const std::string& token);
    // The oldest pending task of each kind.
    TaskSource<> TakePermission();
    TaskSource<std::string> TakeToken();
    TaskSource<> TakeTopic();

    int AddMessageReceived(MessageHandler handler) override;
    void RemoveMessageReceived(int id) override;
    int AddTokenReceived(TokenHandler handler) override;
    void RemoveTokenReceived(int id) override;
    Task<> RequestPermissionAsync() override;
    Task<std::string> GetTokenAsync() override;
    Task<> SubscribeAsync(const std::string& topic) override;
    Task<> UnsubscribeAsync(const std::string& topic) override;

  private:
    template <class T>
    static TaskSource<T> Take(std::deque<TaskSource<T>>& from);
    mutable std::mutex mutex_;
    int last_ = 0;
    std::map<int, MessageHandler> messages_;
    std::map<int, TokenHandler> tokens_;
    std::vector<std::string> calls_;
    std::deque<TaskSource<>> permissions_, topics_;
    std::deque<TaskSource<std::string>> tokenFetches_;
};

class FakeFirebaseAnalytics : public FirebaseAnalytics {
  public:
    struct Event {
        std::string name;
        std::optional<std::vector<AnalyticsParameter>> parameters;  // none: the name alone
    };
    std::vector<Event> events;

    void LogEvent(const std::string& name) override { events.push_back({name, std::nullopt}); }
    void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) override {
        events.push_back({name, parameters});
    }
};

}  // namespace engine::testing
