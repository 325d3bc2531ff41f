// The platform steps of start-up as Main runs them, against the recording fakes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/settings.h"
#include "engine/testing/fake_sdks.h"
#include "frame/main.h"
#include "frame/test/frame_fixture.h"
#include "platform/signin/sign_in_manager.h"

namespace {

using Lines = std::vector<std::string>;

// Main's platform steps, callable one by one.
class PlatformSteps : public frame::Main {
  public:
    void Awake() override {}
    void Start() override {}
    using Main::InitAppsFlyer;
    using Main::RegisterSignInChannels;
};

class PlatformStartUpTest : public frametest::FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        platform::SignInManager::managers.clear();
        engine::FacebookSdk::Set(facebook);
        engine::AttributionSdk::Set(attribution);
        steps = host->AddComponent<PlatformSteps>();
    }
    void TearDown() override {
        platform::SignInManager::managers.clear();
        engine::FacebookSdk::Set(nullptr);
        engine::AttributionSdk::Set(nullptr);
        core::Settings::Reset();
        FrameTest::TearDown();
    }
    std::shared_ptr<engine::testing::FakeFacebookSdk> facebook =
        std::make_shared<engine::testing::FakeFacebookSdk>();
    std::shared_ptr<engine::testing::FakeAttributionSdk> attribution =
        std::make_shared<engine::testing::FakeAttributionSdk>();
    PlatformSteps* steps = nullptr;
};

TEST_F(PlatformStartUpTest, SignInChannelsAndTheAttributionStartFromSettings) {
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
    for (const auto& line : logs) EXPECT_EQ(line.message.find("K3yK3y"), std::string::npos) << line.message;
}

}  // namespace
