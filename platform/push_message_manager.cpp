/*
 * Keeps the registration token and passes the messaging work to FcmManager. Init sets Firebase up
 * and then starts an asynchronous token fetch, whose result reaches Token through SetToken.
 */
#include "platform/push_message_manager.h"

#include "engine/firebase_messaging.h"
#include "engine/log.h"
#include "platform/fcm_manager.h"

namespace platform {

std::string PushMessageManager::Token() {
    return token_.Get();
}
void PushMessageManager::SetToken(std::string token) {
    token_.Set(std::move(token));
}

void PushMessageManager::Init() {
    engine::Debug::Log("ChannelInit");
    // Must come before the fetch, which already uses the messaging service.
    FcmManager::InitializeFirebase();
    FetchToken();
}

// A failed or cancelled fetch keeps the token held before.
void PushMessageManager::FetchToken() {
    engine::Debug::Log("GetTokenAsync");
    auto task = engine::FirebaseMessaging::Get()->GetTokenAsync();
    // Captures nothing and writes through the static setter, so it can run after this function has
    // returned, on either thread.
    auto store = [](const engine::Task<std::string>& ended) {
        // The result is read only after success has been confirmed.
        if (ended.IsCompletedSuccessfully()) SetToken(ended.Result());
    };
    if (engine::Logger::OnMainThread())
        task.ContinueWithOnMainThread(store);
    else
        task.ContinueInline(store);
}

void PushMessageManager::Destroy() {
    FcmManager::Destroy();
}

void PushMessageManager::Subscribe(const std::string& topic, std::function<void(bool)> callback) {
    FcmManager::SubscribeAsync(topic, std::move(callback));
}
void PushMessageManager::Unsubscribe(const std::string& topic, std::function<void(bool)> callback) {
    FcmManager::UnsubscribeAsync(topic, std::move(callback));
}

}  // namespace platform
