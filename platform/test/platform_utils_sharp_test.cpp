// PlatformUtilsSharp: each operation on Android (against the fake bridge) and elsewhere, the creation
// steps, the advertising identifier, and the Java handles each operation leaves behind (none).
#include "platform/platform_utils_sharp.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "engine/game_object.h"
#include "engine/messages.h"
#include "platform/config.h"
#include "platform/test/platform_fixture.h"

namespace {

using Calls = std::vector<std::string>;
using platform::PlatformUtilsSharp;
// Prefix of the helper's methods, used both to script answers and to spell expected calls. The
// tests choose a platform, run a static operation or create the component, then compare results,
// the bridge's exact call list and the log. The class keeps static state (the instance, the
// identifier, the notch answer, the sign-in handler), so what one call leaves behind affects the
// next; the fixture resets the class around a test, and a test that needs a clean start halfway
// resets it itself. Live Java references must be back at zero after an operation, even one that
// threw.
constexpr const char* kLua = "com.game.framework.MobilerLuaHelper";

class PlatformUtilsSharpTest : public platformtest::PlatformTest {
  protected:
    // The creation steps have run by the time this returns, so tests can check the recorded calls
    // at once. The object's name matters: the message test at the end finds the component through
    // it.
    PlatformUtilsSharp* Create() {
        auto* object = engine::GameObject::Create("PlatformObject");
        return object->AddComponent<PlatformUtilsSharp>();
    }
};

TEST_F(PlatformUtilsSharpTest, EachOperationOnAndroidAndElsewhere) {
    java->Answer(std::string(kLua) + ".getLocalLanguage", std::string("de"));
    java->Answer(std::string(kLua) + ".getAppVersion", std::string("2.3.1"));
    engine::Application::SetSystemLanguage(engine::SystemLanguage::German);
    // One row per operation. Results are turned into text so that a single table fits them; an
    // operation without a result gives empty text.
    struct Case {
        const char* name;
        std::function<std::string()> run;
        std::string android, elsewhere;  // results
        Calls androidCalls;              // Java calls on Android; elsewhere none
    };
    // The system language is German, yet GetLocalLanguage expects "en" away from Android, so that
    // value does not follow the system language. Rows with an empty call list must not touch Java
    // on Android either.
    const std::vector<Case> cases = {
        {"QuitGame",
         [] {
             PlatformUtilsSharp::QuitGame();
             return std::string();
         },
         "",
         "",
         {std::string(kLua) + ".quitGame()"}},
        {"GetLocalLanguage",
         [] { return PlatformUtilsSharp::GetLocalLanguage(); },
         "de",
         "en",
         {std::string(kLua) + ".getLocalLanguage()"}},
        {"GetSystemLanguage",
         [] { return std::to_string(static_cast<int>(PlatformUtilsSharp::GetSystemLanguage())); },
         std::to_string(static_cast<int>(engine::SystemLanguage::German)),
         std::to_string(static_cast<int>(engine::SystemLanguage::German)),
         {}},
        {"IsShowDownloadPrompt",
         [] { return std::string(PlatformUtilsSharp::IsShowDownloadPrompt() ? "1" : "0"); },
         "0",
         "1",
         {}},
        {"GetAdid", [] { return PlatformUtilsSharp::GetAdid(); }, "", "", {}},
        {"Rate",
         [] {
             PlatformUtilsSharp::Rate();
             return std::string();
         },
         "",
         "",
         {}},
        {"ContactUs",
         [] {
             PlatformUtilsSharp::ContactUs("help@x", "Title", "Body");
             return std::string();
         },
         "",
         "",
         {std::string(kLua) + ".showContact(help@x, Title, Body)"}},
        {"GetVersion",
         [] { return PlatformUtilsSharp::GetVersion(); },
         "2.3.1",
         "",
         {std::string(kLua) + ".getAppVersion()"}},
    };
    for (bool android : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (android ? " on Android" : " elsewhere"));
            OnAndroid(android);
            // Cleared per case, so that the comparison below sees the calls of this operation
            // alone and a surplus call is blamed on the right row.
            java->ClearCalls();
            EXPECT_EQ(c.run(), android ? c.android : c.elsewhere);
            EXPECT_EQ(java->Calls(), android ? c.androidCalls : Calls{});
            EXPECT_EQ(java->LiveRefs(), 0);
        }
    }
    // Sixteen runs (eight operations on two platforms) leave exactly one plain line, from
    // GetVersion on Android; elsewhere its empty version is not logged.
    EXPECT_EQ(Messages(engine::LogType::Log), Calls{"version: 2.3.1"});

    // The desktop defaults give the same answers without any Java runtime.
    UseDesktopDefaults();
    // The loop above ended with the platform set to non-Android, which is why the elsewhere column
    // applies here.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " on the desktop default");
        EXPECT_EQ(c.run(), c.elsewhere);
    }
}

TEST_F(PlatformUtilsSharpTest, UrlAndNotchAskThePluginOnEveryPlatform) {
    // Off Android on purpose: the calls recorded below show that these two operations do not look
    // at the platform.
    OnAndroid(false);
    java->Answer(std::string(kLua) + ".isLiuhai", false);
    PlatformUtilsSharp::OpenUrl("https://example.com/a?b=c");
    EXPECT_FALSE(PlatformUtilsSharp::IsNotchDevice());
    java->Answer(std::string(kLua) + ".isLiuhai", true);
    EXPECT_FALSE(PlatformUtilsSharp::IsNotchDevice());  // the first answer is kept, even false
    // Two notch questions, one isLiuhai call: the second was answered from the stored value.
    EXPECT_EQ(java->Calls(), (Calls{"com.game.utils.URLHelper.openURL(https://example.com/a?b=c)",
                                    std::string(kLua) + ".isLiuhai()"}));
    EXPECT_EQ(java->LiveRefs(), 0);

    // The desktop default opens the address through the application and answers no notch.
    UseDesktopDefaults();
    // Drops the stored notch answer; otherwise the last check would read the false kept from the
    // fake bridge and prove nothing about the default.
    PlatformUtilsSharp::ResetStatics();
    std::vector<std::string> opened;
    engine::Application::SetUrlOpener([&](const std::string& url) { opened.push_back(url); });
    PlatformUtilsSharp::OpenUrl("https://example.com/");
    EXPECT_EQ(opened, Calls{"https://example.com/"});
    EXPECT_FALSE(PlatformUtilsSharp::IsNotchDevice());
}

TEST_F(PlatformUtilsSharpTest, AJavaFailureReachesTheCallerWithEveryHandleReleased) {
    OnAndroid(true);
    // The failure comes after the helper class has been obtained, so the reference count below
    // checks the release on the exception path.
    java->Throw(std::string(kLua) + ".getLocalLanguage", "java.lang.NoSuchMethodError");
    EXPECT_THROW(PlatformUtilsSharp::GetLocalLanguage(), engine::JavaException);
    java->Throw(std::string(kLua) + ".isLiuhai", "java.lang.IllegalStateException");
    EXPECT_THROW(PlatformUtilsSharp::IsNotchDevice(), engine::JavaException);
    EXPECT_EQ(java->LiveRefs(), 0);
    // From here the class itself cannot be found, so the call fails one step earlier, before any
    // method is reached.
    java->MissingClass(kLua);
    EXPECT_THROW(PlatformUtilsSharp::GetVersion(), engine::JavaException);
    EXPECT_EQ(java->LiveRefs(), 0);
    // A notch test that failed stored nothing: the next one asks again.
    java->Answer(std::string(kLua) + ".isLiuhai", true);
    // The class is still missing, so asking again shows up as a throw. Had the earlier failure
    // stored an answer, this call would have returned it.
    EXPECT_THROW(PlatformUtilsSharp::IsNotchDevice(), engine::JavaException);
}

TEST_F(PlatformUtilsSharpTest, CreationHandsTheActivityToBothPluginsThenAsksForTheAdvertisingId) {
    OnAndroid(true);
    PlatformUtilsSharp* component = Create();
    EXPECT_EQ(PlatformUtilsSharp::Instance.get(), component);
    // The fake writes an object argument as "@" followed by where it was read from, so this text
    // proves that the plugins receive the current activity itself.
    const std::string activity = "@" + std::string(PlatformUtilsSharp::kPlayerClass) + ".currentActivity";
    // The order is part of the check: the activity is read once, then handed to URLHelper, then to
    // the helper class.
    EXPECT_EQ(java->Calls(), (Calls{std::string(PlatformUtilsSharp::kPlayerClass) + ".currentActivity",
                                    "com.game.utils.URLHelper.init(" + activity + ")",
                                    std::string(kLua) + ".init(" + activity + ")"}));
    EXPECT_EQ(java->LiveRefs(), 0);
    EXPECT_EQ(adid->requests, 1);

    // Elsewhere only the advertising identifier is asked for.
    java->ClearCalls();
    OnAndroid(false);
    Create();
    EXPECT_EQ(java->Calls(), Calls{});
    // ClearCalls empties only the bridge's list; the identifier fake keeps counting, so the second
    // creation brings the total to 2.
    EXPECT_EQ(adid->requests, 2);
}

// Creation sets Instance, initialises URLHelper, then the helper class, then asks for the
// identifier. A throw in the second step skips the rest but leaves Instance pointing at the
// half-initialised component, so code that finds Instance set cannot assume that the later steps
// ran.
TEST_F(PlatformUtilsSharpTest, AFailingFirstInitStopsCreationAfterInstanceIsSet) {
    OnAndroid(true);
    java->Throw("com.game.utils.URLHelper.init", "java.lang.ClassCastException");
    PlatformUtilsSharp* component = Create();
    EXPECT_EQ(PlatformUtilsSharp::Instance.get(), component);
    EXPECT_EQ(java->CallCount(std::string(kLua) + ".init"), 0);
    EXPECT_EQ(adid->requests, 0);
    EXPECT_EQ(java->LiveRefs(), 0);
    // The Java exception does not come out of Create; it ends up in the log.
    EXPECT_FALSE(Messages(engine::LogType::Exception).empty());
}

TEST_F(PlatformUtilsSharpTest, BothAdvertisingIdAnswersReplaceTheId) {
    OnAndroid(false);
    Create();
    EXPECT_EQ(PlatformUtilsSharp::GetAdid(), "");  // before the answer
    ASSERT_TRUE(adid->Answer("38400000-8cf0-11bd-b23e-10b96e40000d", true, ""));
    EXPECT_EQ(PlatformUtilsSharp::GetAdid(), "38400000-8cf0-11bd-b23e-10b96e40000d");
    EXPECT_EQ(Messages(engine::LogType::Log), Calls{"Adid: 38400000-8cf0-11bd-b23e-10b96e40000d"});

    // Creating another component sends a new request, which the second answer below then
    // completes.
    Create();
    ASSERT_TRUE(adid->Answer("00000000-0000-0000-0000-000000000000", false, "tracking limited"));
    // A failed answer overwrites the good identifier from before. The two outcomes differ in the
    // log alone: a plain line for the first, an error with the reason for the second.
    EXPECT_EQ(PlatformUtilsSharp::GetAdid(), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(Messages(engine::LogType::Error), Calls{"retrive adid failed: tracking limited"});
}

TEST_F(PlatformUtilsSharpTest, AttributionStartAndEvents) {
    PlatformUtilsSharp::InitAppsFlyer("devkey", "1234567890");
    PlatformUtilsSharp::TrackEvent("level_up", engine::TextMap{{"level", "3"}});
    PlatformUtilsSharp::TrackEvent("bare", std::nullopt);
    // The debug flag is set between InitSDK and StartSDK, so it is in force before the SDK starts.
    EXPECT_EQ(attribution->Calls(), (Calls{"InitSDK(devkey, 1234567890)", "SetIsDebug(false)", "StartSDK",
                                           "SendEvent(level_up)", "SendEvent(bare)"}));
    auto events = attribution->Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].values, (engine::TextMap{{"level", "3"}}));
    EXPECT_FALSE(events[1].values.has_value());

    // Debug logging only when the build turns it on.
    ASSERT_TRUE(core::Settings::LoadFromText(R"({"attributionDebug": true})"));
    PlatformUtilsSharp::InitAppsFlyer("devkey", "1");
    // The first start and the two events fill entries 0 to 4; the second start adds InitSDK as
    // entry 5 and the debug flag as entry 6.
    EXPECT_EQ(attribution->Calls()[6], "SetIsDebug(true)");
    // The key is passed on to the SDK but must not show up in the log at any level.
    for (const auto& line : AllMessages()) EXPECT_EQ(line.find("devkey"), std::string::npos) << line;
}

TEST_F(PlatformUtilsSharpTest, GoogleAnswerMessageReachesTheInstalledHandlerOnly) {
    PlatformUtilsSharp* component = Create();
    component->OnGPlusSignIn("{}");  // no handler yet: nothing happens
    std::vector<std::string> got;
    PlatformUtilsSharp::onGPlusLoginCallback = [&](const std::string& text) { got.push_back(text); };
    // Delivered by object name and method name, the way a plugin's answer arrives; true means that
    // a receiver was found.
    EXPECT_TRUE(engine::SendMessage("PlatformObject", "OnGPlusSignIn", "answer"));
    // Exactly one entry: the "{}" sent before the handler was installed was dropped, not kept for
    // later.
    EXPECT_EQ(got, Calls{"answer"});
}

// Compares static values alone, so it runs without the fixture. The two checks chain three names
// to one value.
TEST(PlatformConfig, PackageNameIsTheConfiguredBundleIdentifier) {
    EXPECT_EQ(platform::Config::packageName, platform::Config::configPackageName);
    EXPECT_EQ(platform::Config::configPackageName, platform::Config::identifier);
}

}  // namespace
