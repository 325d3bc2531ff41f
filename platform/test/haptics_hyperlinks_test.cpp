// The haptic pulse against the Java bridge fake, and link clicks on a text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "binding/lua_error.h"
#include "binding/lua_state.h"
#include "core/settings.h"
#include "engine/game_object.h"
#include "engine/link_text.h"
#include "engine/screen.h"
#include "engine/transform.h"
#include "platform/android_taptic_manager.h"
#include "platform/platform_wrappers.h"
#include "platform/test/platform_fixture.h"
#include "platform/tmp_hyperlinks.h"

namespace {

using platform::AndroidTapticManager;
using platform::TMPHyperlinks;

constexpr const char* kVirtualKey = "android.view.HapticFeedbackConstants.VIRTUAL_KEY";
constexpr const char* kActivity = "com.orvex.player.OrvexPlayer.currentActivity";
constexpr const char* kView = "com.orvex.player.OrvexPlayer.currentActivity.mOrvexPlayer";
constexpr const char* kPerform =
    "com.orvex.player.OrvexPlayer.currentActivity.mOrvexPlayer.performHapticFeedback";

// Field reads are recorded as the bare key, without an argument list.
int Reads(const engine::testing::FakeJavaBridge& fake, const std::string& key) {
    const auto calls = fake.Calls();
    return static_cast<int>(std::count(calls.begin(), calls.end(), key));
}

class HapticsTest : public platformtest::PlatformTest {
  protected:
    void SetUp() override {
        PlatformTest::SetUp();
        AndroidTapticManager::ResetStatics();
        OnAndroid(true);
    }
    void TearDown() override {
        AndroidTapticManager::ResetStatics();
        PlatformTest::TearDown();
    }
};

TEST_F(HapticsTest, ReadsTheHandlesOnceAndPassesTheKey) {
    java->Answer(kVirtualKey, 7);
    java->Answer(kPerform, true);
    EXPECT_TRUE(AndroidTapticManager::HapticFeedback());
    java->Answer(kPerform, false);
    EXPECT_FALSE(AndroidTapticManager::HapticFeedback());  // Android did not perform it
    EXPECT_EQ(Reads(*java, kVirtualKey), 1);
    EXPECT_EQ(Reads(*java, kActivity), 1);
    EXPECT_EQ(Reads(*java, kView), 1);
    EXPECT_EQ(java->CallCount(kPerform), 2);
    const auto calls = java->Calls();
    EXPECT_EQ(calls.back(), std::string("@") + kPerform + "(7)");
    // Only the kept player view is still held.
    EXPECT_EQ(java->LiveRefs(), 1);
}

// Each handle read that fails keeps nothing; the next pulse reads every handle again.
TEST_F(HapticsTest, AFailedSetUpKeepsNothingAndIsTriedAgain) {
    for (const char* failing : {kVirtualKey, kActivity, kView}) {
        SCOPED_TRACE(failing);
        AndroidTapticManager::ResetStatics();
        auto broken = std::make_shared<engine::testing::FakeJavaBridge>();
        broken->Throw(failing, "java.lang.NoSuchFieldError");
        engine::JavaBridge::Set(broken);
        EXPECT_THROW(AndroidTapticManager::HapticFeedback(), engine::JavaException);
        EXPECT_EQ(broken->CallCount(kPerform), 0);
        EXPECT_EQ(broken->LiveRefs(), 0);

        auto healthy = std::make_shared<engine::testing::FakeJavaBridge>();
        healthy->Answer(kPerform, true);
        engine::JavaBridge::Set(healthy);
        EXPECT_TRUE(AndroidTapticManager::HapticFeedback());
        EXPECT_EQ(Reads(*healthy, kVirtualKey), 1);
        EXPECT_EQ(Reads(*healthy, kView), 1);
    }
}

TEST_F(HapticsTest, AFailedPulsePropagatesAndKeepsTheHandles) {
    java->Throw(kPerform, "java.lang.IllegalStateException");
    EXPECT_THROW(AndroidTapticManager::HapticFeedback(), engine::JavaException);
    EXPECT_THROW(AndroidTapticManager::HapticFeedback(), engine::JavaException);
    EXPECT_EQ(Reads(*java, kVirtualKey), 1);
    EXPECT_EQ(java->CallCount(kPerform), 2);
}

TEST_F(HapticsTest, ScriptsPulseAndConstruct) {
    binding::LuaState lua;
    platform::RegisterPlatformWrappers(lua.L());
    java->Answer(kPerform, true);
    lua.DoString(
        "assert(AndroidTapticManager.HapticFeedback() == true)\n"
        "assert(AndroidTapticManager.New() ~= nil)\n",
        "haptic");
    java->Throw(kPerform, "java.lang.IllegalStateException");
    EXPECT_THROW(lua.DoString("AndroidTapticManager.HapticFeedback()", "fails"), binding::LuaError);
}

// A text with three links in a row, 10 pixels wide each with 10-pixel gaps: link i covers x 20i..20i+10.
class HyperlinksTest : public platformtest::PlatformTest {
  protected:
    void SetUp() override {
        PlatformTest::SetUp();
        auto* go = engine::GameObject::Create("label");
        text = go->AddComponent<engine::LinkText>();
        text->links = {{"https://a.example/", {{0, 0, 10, 10}}},
                       {"https://b.example/", {{20, 0, 10, 10}}},
                       {"http://c.example/", {{40, 0, 10, 10}}}};
        links = go->AddComponent<TMPHyperlinks>();
        object = go;
        auto* init = engine::GameObject::Create("init");
        canvas = engine::GameObject::Create("ScreenCanvas2D");
        canvas->transform()->SetParent(init->transform());
        sceneCamera = CanvasCameraObject("Camera");
        // Viewports are placed in a 1000-pixel-wide screen: rect x 0.1 is pixel 100.
        engine::Screen::SetResolution(1000, 500);
    }
    void TearDown() override {
        engine::Screen::Reset();
        PlatformTest::TearDown();
    }
    std::string Click(float x, float y = 5) {
        engine::Application::Reset();
        engine::ExecutePointerClick(object, {{x, y}});
        return engine::Application::lastOpenedUrl();
    }
    // A camera on a new object below init/ScreenCanvas2D.
    engine::Camera* CanvasCameraObject(const char* name) {
        auto* go = engine::GameObject::Create(name);
        go->transform()->SetParent(canvas->transform());
        return go->AddComponent<engine::Camera>();
    }
    engine::GameObject* canvas = nullptr;
    engine::GameObject* object = nullptr;
    engine::LinkText* text = nullptr;
    TMPHyperlinks* links = nullptr;
    engine::Camera* sceneCamera = nullptr;
};

TEST_F(HyperlinksTest, OpensTheLinkWithItsSuffix) {
    links->urlParam = {"?from=game", ""};
    struct Case {
        float x;
        std::string opened;
    } cases[] = {
        {5, "https://a.example/?from=game"},  // in range, with its suffix
        {25, "https://b.example/"},           // an empty entry adds nothing
        {45, "http://c.example/"},            // past the end of urlParam: the id alone
        {15, ""},                             // beside every link: nothing
        {-3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(Click(c.x), c.opened);
    }
}

TEST_F(HyperlinksTest, RefusesSchemesThatAreNotAllowed) {
    text->links = {{"javascript:alert(1)", {{0, 0, 10, 10}}},
                   {"file:///etc/passwd", {{20, 0, 10, 10}}},
                   {"HTTPS://upper.example/", {{40, 0, 10, 10}}},
                   {"no-scheme.example", {{60, 0, 10, 10}}},
                   {"market://details?id=x", {{80, 0, 10, 10}}}};
    EXPECT_EQ(Click(5), "");
    EXPECT_EQ(Click(25), "");
    EXPECT_EQ(Click(45), "HTTPS://upper.example/");
    EXPECT_EQ(Click(65), "");
    EXPECT_EQ(Click(85), "");
    EXPECT_EQ(Messages(engine::LogType::Warning).size(), 4u);

    core::Settings::LoadFromText(R"({"hyperlinkSchemes": ["market", "https"]})");
    EXPECT_EQ(Click(85), "market://details?id=x");
    EXPECT_EQ(Click(45), "HTTPS://upper.example/");
    EXPECT_EQ(Click(5), "");
}

TEST_F(HyperlinksTest, LooksTheCameraUpOnlyWhileItIsUnset) {
    // The scene's camera draws the canvas 100 pixels to the right: a click at 105 is on link 0.
    sceneCamera->rect = {0.1f, 0, 0.64f, 1};
    EXPECT_EQ(Click(105), "https://a.example/");
    EXPECT_EQ(links->uiCamera.get(), sceneCamera);

    // Kept for later clicks: another camera now at the path is not looked at.
    sceneCamera->gameObject()->SetName("elsewhere");
    auto* other = CanvasCameraObject("Camera");
    other->rect = {0.2f, 0, 0.64f, 1};
    EXPECT_EQ(Click(105), "https://a.example/");

    // Once the kept camera is destroyed it reads as unset, and the path is looked up again.
    engine::Destroy(sceneCamera->gameObject());
    Frame();
    EXPECT_EQ(Click(205), "https://a.example/");
    EXPECT_EQ(links->uiCamera.get(), other);

    // A camera set in the scene is used unchanged.
    auto* own = engine::GameObject::Create("own")->AddComponent<engine::Camera>();
    own->rect = {0.02f, 0, 0.64f, 1};
    links->uiCamera = own;
    EXPECT_EQ(Click(25), "https://a.example/");
    EXPECT_EQ(links->uiCamera.get(), own);
}

}  // namespace
