// An engine with every outside service replaced by its recording fake, stored preferences in a fresh
// folder, no settings, and the platform services' class-wide state as at class initialisation.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/settings.h"
#include "engine/application.h"
#include "engine/player_prefs.h"
#include "engine/test/engine_fixture.h"
#include "engine/testing/fake_java_bridge.h"
#include "engine/testing/fake_firebase.h"
#include "engine/testing/fake_sdks.h"
#include "platform/fcm_manager.h"
#include "platform/platform_utils_sharp.h"
#include "platform/push_message_manager.h"
#include "platform/signin/sign_in_manager.h"

namespace platformtest {

// Surrounds a test with the fakes. Setup gives it an empty folder, points stored preferences
// there, clears the class-wide state and only then installs the fakes; teardown runs the queued
// work first, clears the same state and puts the defaults back. The installed services are
// process-wide, so a derived fixture that adds its own setup must call this one first. Tests
// script answers on the shared pointers held here and read back from them what was asked.
class PlatformTest : public enginetest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The process id keeps test binaries running side by side apart, and the test name keeps
        // tests in one process apart: process 4711 running a test called Foo gets
        // platform_4711_Foo.
        dir = std::filesystem::temp_directory_path() /
              ("platform_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a run that ended before its teardown may have left a folder
        // of this name with old preferences in it.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::Application::SetPersistentDataPath(dir.string());
        // Must follow the path change, or the preferences would still be those of the previous
        // folder.
        engine::PlayerPrefs::Reload();
        core::Settings::Reset();
        platform::PlatformUtilsSharp::ResetStatics();
        platform::SignInManager::managers.clear();
        java = std::make_shared<engine::testing::FakeJavaBridge>();
        adid = std::make_shared<engine::testing::FakeAdvertisingId>();
        facebook = std::make_shared<engine::testing::FakeFacebookSdk>();
        google = std::make_shared<engine::testing::FakeGoogleSignIn>();
        attribution = std::make_shared<engine::testing::FakeAttributionSdk>();
        engine::JavaBridge::Set(java);
        engine::AdvertisingId::Set(adid);
        engine::FacebookSdk::Set(facebook);
        engine::GoogleSignIn::Set(google);
        engine::AttributionSdk::Set(attribution);
        engine::FirebaseApp::Set(firebase);
        engine::FirebaseMessaging::Set(messaging);
        engine::FirebaseAnalytics::Set(analytics);
        ResetPush();
    }
    // The two managers keep separate tokens, so both are cleared.
    static void ResetPush() {
        platform::FcmManager::Destroy();
        platform::FcmManager::SetToken("");
        platform::PushMessageManager::SetToken("");
    }
    void TearDown() override {
        Frame();  // work queued for the main thread runs while its test still stands
        // Runs before the defaults return, while the fake messaging service is still the installed
        // one.
        ResetPush();
        platform::SignInManager::managers.clear();
        platform::PlatformUtilsSharp::ResetStatics();
        UseDesktopDefaults();
        core::Settings::Reset();
        EngineTest::TearDown();
        engine::PlayerPrefs::Reload();
        std::filesystem::remove_all(dir);
    }
    // The desktop defaults back in place of the fakes.
    void UseDesktopDefaults() {
        // The fixture's own pointers keep the fakes alive, so a test that switches over can still
        // inspect them.
        engine::FirebaseApp::Set(nullptr);
        engine::FirebaseMessaging::Set(nullptr);
        engine::FirebaseAnalytics::Set(nullptr);
        engine::JavaBridge::Set(nullptr);
        engine::AdvertisingId::Set(nullptr);
        engine::FacebookSdk::Set(nullptr);
        engine::GoogleSignIn::Set(nullptr);
        engine::AttributionSdk::Set(nullptr);
    }
    // LinuxPlayer stands for everywhere else. Setup here picks no platform, so a test that depends
    // on one calls this first.
    void OnAndroid(bool android) {
        engine::Application::SetPlatform(android ? engine::RuntimePlatform::Android
                                                 : engine::RuntimePlatform::LinuxPlayer);
    }
    // Every message at every level.
    std::vector<std::string> AllMessages() const {
        std::vector<std::string> out;
        for (const auto& l : logs) out.push_back(l.message);
        return out;
    }

    std::filesystem::path dir;
    std::shared_ptr<engine::testing::FakeJavaBridge> java;
    std::shared_ptr<engine::testing::FakeAdvertisingId> adid;
    std::shared_ptr<engine::testing::FakeFacebookSdk> facebook;
    std::shared_ptr<engine::testing::FakeGoogleSignIn> google;
    std::shared_ptr<engine::testing::FakeAttributionSdk> attribution;
    // The three Firebase fakes are built with the fixture object, the others in SetUp; googletest
    // makes a new object per test, so both kinds start unused.
    std::shared_ptr<engine::testing::FakeFirebaseApp> firebase = std::make_shared<engine::testing::FakeFirebaseApp>();
    std::shared_ptr<engine::testing::FakeFirebaseMessaging> messaging =
        std::make_shared<engine::testing::FakeFirebaseMessaging>();
    std::shared_ptr<engine::testing::FakeFirebaseAnalytics> analytics =
        std::make_shared<engine::testing::FakeFirebaseAnalytics>();
};

}  // namespace platformtest
