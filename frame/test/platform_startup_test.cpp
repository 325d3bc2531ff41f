// The platform steps of start-up as Main runs them, against the recording fakes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/settings.h"
#include "engine/player_prefs.h"
#include "engine/testing/fake_firebase.h"
#include "engine/testing/fake_java_bridge.h"
#include "engine/testing/fake_sdks.h"
#include "frame/main.h"
#include "frame/test/frame_fixture.h"
#include "platform/fcm_manager.h"
#include "platform/push_message_manager.h"
#include "platform/signin/sign_in_manager.h"

namespace {

using Lines = std::vector<std::string>;

// Main's platform steps, callable one by one.
class PlatformSteps : public frame::Main {
  public:
    // The two engine callbacks are emptied so that adding the component starts nothing by itself;
    // a test then calls just the step it wants to look at.
    void Awake() override {}
    void Start() override {}
    using Main::CancelStoredNotifications;
    using Main::InitAppsFlyer;
    using Main::RegisterSignInChannels;
    using Main::StartFirebaseCheck;
};

// Puts a recording fake in each SDK slot and gives the preferences a folder of their own, so the
// steps run without a real SDK. TearDown empties the same slots, since they are static and would
// otherwise reach into the next test.
class PlatformStartUpThreaded : public frametest::FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        platform::SignInManager::managers.clear();
        engine::FacebookSdk::Set(facebook);
        engine::AttributionSdk::Set(attribution);
        engine::FirebaseApp::Set(firebase);
        engine::FirebaseMessaging::Set(messaging);
        engine::JavaBridge::Set(java);
        // The process id in the name keeps test processes that run side by side out of each
        // other's folder.
        dir = std::filesystem::temp_directory_path() / ("platform_startup_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        engine::Application::SetPersistentDataPath(dir.string());
        engine::PlayerPrefs::Reload();
        // Added last, when the fakes and the folder are already in place. The component belongs to
        // host, so the raw pointer is not deleted here.
        steps = host->AddComponent<PlatformSteps>();
    }
    void TearDown() override {
        platform::SignInManager::managers.clear();
        engine::FacebookSdk::Set(nullptr);
        engine::AttributionSdk::Set(nullptr);
        // Destroyed while the Firebase and messaging fakes are still installed; their slots are
        // emptied just below.
        platform::FcmManager::Destroy();
        platform::PushMessageManager::SetToken("");
        engine::FirebaseApp::Set(nullptr);
        engine::FirebaseMessaging::Set(nullptr);
        engine::JavaBridge::Set(nullptr);
        core::Settings::Reset();
        FrameTest::TearDown();
        engine::PlayerPrefs::Reload();
        std::filesystem::remove_all(dir);
    }
    std::shared_ptr<engine::testing::FakeFacebookSdk> facebook =
        std::make_shared<engine::testing::FakeFacebookSdk>();
    std::shared_ptr<engine::testing::FakeAttributionSdk> attribution =
        std::make_shared<engine::testing::FakeAttributionSdk>();
    std::shared_ptr<engine::testing::FakeFirebaseApp> firebase =
        std::make_shared<engine::testing::FakeFirebaseApp>();
    std::shared_ptr<engine::testing::FakeFirebaseMessaging> messaging =
        std::make_shared<engine::testing::FakeFirebaseMessaging>();
    std::shared_ptr<engine::testing::FakeJavaBridge> java =
        std::make_shared<engine::testing::FakeJavaBridge>();
    std::filesystem::path dir;
    PlatformSteps* steps = nullptr;

    // Waits (bounded) until the push-messaging SDK has been asked for the token.
    bool WaitForTokenFetch() {
        // Initialisation runs on a pool thread that the test holds no handle to, so it polls: up
        // to 2000 tries with a 1 ms sleep, about two seconds or somewhat more before it gives up
        // with false.
        for (int i = 0; i < 2000; ++i) {
            for (const auto& call : messaging->Calls())
                if (call == "GetTokenAsync") return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Keeps the messages of ordinary log lines in their order; errors are left out, so a test can
    // check those apart.
    Lines Plain() const {
        Lines out;
        for (const auto& l : logs)
            if (l.type == engine::LogType::Log) out.push_back(l.message);
        return out;
    }
};

TEST_F(PlatformStartUpThreaded, StoredNotificationsAreCancelled) {
    // The stored text is split at "==": "a==b" gives the ids a and b, and each gets its own Java
    // call in that order.
    engine::PlayerPrefs::SetString("NotificationList", "a==b");
    steps->CancelStoredNotifications();
    EXPECT_EQ(java->Calls(), (Lines{"com.game.notification.NotificationHelper.cancelNotification(a)",
                                    "com.game.notification.NotificationHelper.cancelNotification(b)"}));
}

TEST_F(PlatformStartUpThreaded, AnAvailableCheckInitialisesPushMessagingOnAThreadPoolThread) {
    steps->StartFirebaseCheck();
    EXPECT_EQ(firebase->checks, 1);
    // The fake leaves the check open until the test completes it, so the status is chosen here and
    // the continuation starts at this point.
    firebase->TakeCheck().SetResult(engine::DependencyStatus::Available);
    ASSERT_TRUE(WaitForTokenFetch());
    EXPECT_EQ(firebase->defaultInstances, 1);
    // Started off the main thread, the fetch is answered on the thread that completes it: here, at once.
    messaging->TakeToken().SetResult("fcm-token");
    EXPECT_EQ(platform::PushMessageManager::Token(), "fcm-token");
    Frame();  // the pool thread's lines arrive at the frame's end
    EXPECT_EQ(Plain(), (Lines{"dependencyStatus Available", "PushMessageManager.Init", "ChannelInit",
                              "Firebase Messaging Initialized", "GetTokenAsync"}));
}

TEST_F(PlatformStartUpThreaded, AnUnavailableOrMissingCheckStartsNoPushMessaging) {
    steps->StartFirebaseCheck();
    firebase->TakeCheck().SetResult(engine::DependencyStatus::UnavailableUpdaterequired);
    // Two lines are awaited, the plain status and the error. Lines from the pool thread arrive at
    // a frame's end, so each short sleep is followed by a Frame; without it logs would not grow.
    for (int i = 0; i < 2000 && logs.size() < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Frame();
    }
    EXPECT_EQ(Plain(), Lines{"dependencyStatus UnavailableUpdaterequired"});
    // Fatal on failure, because logs[1] is read next.
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[1].message, "Could not resolve all Firebase dependencies: UnavailableUpdaterequired");
    EXPECT_EQ(messaging->Calls(), Lines{});

    firebase->mode = engine::testing::FakeFirebaseApp::Mode::EmptyTask;
    steps->StartFirebaseCheck();  // ignored
    // In this mode the call itself throws, and the step passes the exception on to its caller.
    firebase->mode = engine::testing::FakeFirebaseApp::Mode::Throw;
    EXPECT_THROW(steps->StartFirebaseCheck(), std::runtime_error);  // the start-up routine logs it
}

TEST_F(PlatformStartUpThreaded, SignInChannelsAndTheAttributionStartFromSettings) {
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    ASSERT_TRUE(core::Settings::LoadFromText(
        R"({"attributionDevKey": "K3yK3yK3yK3yK3yK3yK3yK", "storeAppId": "998877"})"));
    steps->RegisterSignInChannels();
    Lines names;
    for (const auto& [name, channel] : platform::SignInManager::managers) names.push_back(name);
    EXPECT_EQ(names, (Lines{"Facebook", "GoogleSignIn"}));
    EXPECT_EQ(facebook->calls.front(), "Init");

    steps->InitAppsFlyer();
    EXPECT_EQ(attribution->Calls(),
              (Lines{"InitSDK(K3yK3yK3yK3yK3yK3yK3yK, 998877)", "SetIsDebug(false)", "StartSDK"}));
    // The key must reach the SDK call above but no log line. Searching for its first six
    // characters also catches a shortened copy.
    for (const auto& line : logs) EXPECT_EQ(line.message.find("K3yK3y"), std::string::npos) << line.message;
}

}  // namespace
