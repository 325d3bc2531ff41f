/*
 * Connects the application to Firebase Messaging. InitializeFirebase installs the two static
 * handlers and stores their ids, which Destroy later uses to remove them; the token handler feeds
 * the shared token that Token returns. Permission and topic requests are tasks whose continuations
 * run on the main thread and report through LogTaskEnd.
 */
#include "platform/fcm_manager.h"

#include "engine/log.h"

namespace platform {

std::string FcmManager::Token() {
    return token_.Get();
}
void FcmManager::SetToken(std::string token) {
    token_.Set(std::move(token));
}

void FcmManager::InitializeFirebase() {
    auto sdk = engine::FirebaseMessaging::Get();
    {
        std::lock_guard lock(mutex_);
        // The id is the only means Destroy has to remove this handler. Ids are appended, not
        // replaced, because a repeated call installs another copy.
        messageHandlers_.push_back(sdk->AddMessageReceived(OnMessageReceived));
        tokenHandlers_.push_back(sdk->AddTokenReceived(OnTokenReceived));
    }
    engine::Debug::Log("Firebase Messaging Initialized");
    sdk->RequestPermissionAsync().ContinueWithOnMainThread(
        [](const engine::Task<>& task) { LogTaskCompletion(task, "RequestPermissionAsync"); });
}

void FcmManager::Destroy() {
    std::vector<int> messages, tokens;
    {
        std::lock_guard lock(mutex_);
        // Swapping empties the shared lists under the lock, and the SDK is called after it is
        // released. A second Destroy finds no ids and removes nothing.
        messages.swap(messageHandlers_);
        tokens.swap(tokenHandlers_);
    }
    auto sdk = engine::FirebaseMessaging::Get();
    for (int id : messages) sdk->RemoveMessageReceived(id);
    for (int id : tokens) sdk->RemoveTokenReceived(id);
}

void FcmManager::SubscribeAsync(const std::string& topic, std::function<void(bool)> callback) {
    Topic("SubscribeAsync", engine::FirebaseMessaging::Get()->SubscribeAsync(topic), std::move(callback));
}
void FcmManager::UnsubscribeAsync(const std::string& topic, std::function<void(bool)> callback) {
    Topic("UnsubscribeAsync", engine::FirebaseMessaging::Get()->UnsubscribeAsync(topic), std::move(callback));
}

void FcmManager::Topic(const std::string& name, engine::Task<> task, std::function<void(bool)> callback) {
    // The name and callback are captured by value, since the continuation can run after Topic has
    // returned.
    task.ContinueWithOnMainThread([name, callback = std::move(callback)](const engine::Task<>& ended) {
        const bool completed = LogTaskCompletion(ended, name);
        // The callback also runs after a cancelled or failed task, with false. The test is needed
        // because calling an empty std::function throws.
        if (callback) callback(completed);
    });
}

// Takes the status and errors rather than the task, so one body serves every result type of the
// LogTaskCompletion template.
bool FcmManager::LogTaskEnd(engine::TaskStatus status, const std::vector<engine::TaskError>& errors,
                            const std::string& name) {
    switch (status) {
        case engine::TaskStatus::Canceled:
            engine::Debug::Log(name + " canceled.");
            return false;
        case engine::TaskStatus::Faulted:
            engine::Debug::Log(name + " encounted an error.");
            // An error with code "7" and message "no route" is logged as "Error.7: no route";
            // without a code only the message appears.
            for (const engine::TaskError& e : errors)
                engine::Debug::Log((e.errorCode ? "Error." + *e.errorCode + ": " : std::string()) +
                                   e.message);
            return false;
        case engine::TaskStatus::RanToCompletion:
            engine::Debug::Log(name + " completed");
            return true;
        // Any other status counts as not completed and logs nothing.
        default:
            return false;
    }
}

void FcmManager::OnMessageReceived(const engine::FirebaseMessage& message) {
    engine::Debug::Log("Received a new message");
    if (const auto& n = message.notification) {
        engine::Debug::Log("title: " + n->title);
        engine::Debug::Log("BodyLocalizationKey" + n->bodyLocalizationKey);
        engine::Debug::Log("TitleLocalizationKey" + n->titleLocalizationKey);
        engine::Debug::Log("body: " + n->body);
    }
    if (!message.from.empty()) engine::Debug::Log("from: " + message.from);
    if (message.link) engine::Debug::Log("link: " + *message.link);
    if (!message.data.empty()) {
        engine::Debug::Log("data:");
        for (const auto& [key, value] : message.data) engine::Debug::Log("  " + key + ": " + value);
    }
}

void FcmManager::OnTokenReceived(const std::string& token) {
    SetToken(token);
}

}  // namespace platform
