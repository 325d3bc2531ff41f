// The Facebook channel's flows against the fake social SDK.
#include "platform/signin/facebook_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings.h"
#include "engine/game_object.h"
#include "engine/player_prefs.h"
#include "engine/routine.h"
#include "engine/time.h"
#include "platform/signin/sign_in_manager.h"
#include "platform/test/platform_fixture.h"

namespace {

using platform::FacebookManager;
using platform::SignInManager;
using Lines = std::vector<std::string>;

// Walks the Facebook channel through its login states by hand. A login leaves a request pending in
// the fake SDK, CompleteLogin answers it, and after a success CompleteGraph answers the name fetch
// that follows, so the tests can look at the channel between the steps. The outcome is read
// through SignInManager by channel name or from the channel itself, and the stored FB_LOGIN value
// shows what would outlast the session. Registration has to come before a login, because it
// initialises the SDK and puts the channel in the registry.
class FacebookManagerTest : public platformtest::PlatformTest {
  protected:
    // The flag is cleared after the base set-up so that Registered() goes through the SDK's Init.
    // Left true, the channel would skip Init and only activate the app.
    void SetUp() override {
        PlatformTest::SetUp();
        facebook->initialized = false;
    }
    // Returns the instance the registry holds, so a call on the reference and a call through
    // SignInManager act on the same channel. The static cast relies on Register having stored a
    // FacebookManager under this name; at() throws if it stored nothing.
    FacebookManager& Registered() {
        FacebookManager::Register();
        return static_cast<FacebookManager&>(*SignInManager::managers.at("Facebook"));
    }
    // The default of -1 tells a value that was never written from the 0 and 1 the channel stores.
    int Pref() { return engine::PlayerPrefs::GetInt("FB_LOGIN", -1); }
    // Goes through the registry, and keeps a null name apart from an empty one: null reads as
    // "(none)", empty as "".
    std::string Name() {
        platform::ISignInManager::Text name, gender, email;
        SignInManager::GetProfile("Facebook", name, gender, email);
        return name.value_or("(none)");
    }
    // The access token appears twice, in its own field and inside the raw result, so a log line
    // that prints either one is caught by the search for "EAAB-access".
    static engine::FacebookLoginResult Success() {
        engine::FacebookLoginResult r;
        r.accessToken = engine::FacebookAccessToken{"10001", "EAAB-access"};
        r.authenticationToken = "auth-token";
        r.rawResult = "{\"access_token\":\"EAAB-access\"}";
        return r;
    }
};

TEST_F(FacebookManagerTest, RegistrationInitialisesTheSdkWithTheSettingsAppId) {
    ASSERT_TRUE(core::Settings::LoadFromText(R"({"facebookAppId": "7777"})"));
    Registered();
    EXPECT_EQ(facebook->appId, "7777");
    EXPECT_EQ(facebook->calls, (Lines{"Init", "ActivateApp"}));  // initialised: an activation
    EXPECT_TRUE(SignInManager::hasSignInAbility("Facebook"));

    // The hide handler drives the time scale.
    facebook->Hide(false);
    // False means the game is no longer shown, so time stops; true sets the scale back to 1.
    EXPECT_EQ(engine::Time::timeScale(), 0.0);
    facebook->Hide(true);
    EXPECT_EQ(engine::Time::timeScale(), 1.0);

    // Already initialised: only an activation, no second Init.
    facebook->calls.clear();
    // A brand-new channel skips Init as well, because the initialised flag belongs to the SDK and
    // not to the channel.
    FacebookManager().Init();
    EXPECT_EQ(facebook->calls, Lines{"ActivateApp"});
}

TEST_F(FacebookManagerTest, SuccessThenTheNameFetch) {
    FacebookManager& channel = Registered();
    EXPECT_EQ(channel.LoginResultState(), 0);  // before any Login
    SignInManager::Login("Facebook");
    SignInManager::Login("Facebook");  // still running: no second request
    EXPECT_EQ(facebook->PendingLogins(), 1u);
    EXPECT_TRUE(SignInManager::IsLogging("Facebook"));

    ASSERT_TRUE(facebook->CompleteLogin(Success(), /*loggedInAfter=*/true));
    EXPECT_TRUE(SignInManager::IsLogging("Facebook"));  // the name is being fetched
    EXPECT_EQ(SignInManager::LoginResultState("Facebook"), 1);
    EXPECT_EQ(Pref(), 1);
    EXPECT_EQ(facebook->calls.back(), "API(me?fields=name, GET)");
    // Empty text and not "(none)": the profile is already being answered while the name is on its
    // way.
    EXPECT_EQ(Name(), "");

    // The first field is the error and the second the raw answer; an empty error means success.
    engine::FacebookGraphResult answer{"", R"({"name":"Ann Lee","id":"10001"})"};
    ASSERT_TRUE(facebook->CompleteGraph(&answer));
    EXPECT_FALSE(SignInManager::IsLogging("Facebook"));
    EXPECT_EQ(Name(), "Ann Lee");
    platform::ISignInManager::Text id, token;
    SignInManager::GetUserIDAndToken("Facebook", id, token);
    EXPECT_EQ(id, "10001");
    EXPECT_EQ(token, "EAAB-access");
    // The exact list pins the order and the wording. The blank at the end of two lines is where an
    // error text would follow. The raw name answer is logged, but the login's raw result is not,
    // since it contains the access token.
    EXPECT_EQ(
        Messages(engine::LogType::Log),
        (Lines{"LoginCallback true false ", "result AccessTokenUserId 10001", "FacebookLogin Success ",
               R"(UserInfoCallBack RawResult {"name":"Ann Lee","id":"10001"})", "UserInfoCallBack Error"}));
    // Messages(Log) covers one log type; this loop searches the lines of the other types too.
    for (const auto& line : AllMessages()) {
        EXPECT_EQ(line.find("EAAB-access"), std::string::npos) << line;
        EXPECT_EQ(line.find("auth-token"), std::string::npos) << line;
    }

    // A new login while signed in: the running request is current, so the name reads "" until it ends.
    SignInManager::Login("Facebook");
    EXPECT_EQ(Name(), "");
    EXPECT_EQ(SignInManager::LoginResultState("Facebook"), 0);

    SignInManager::Logout("Facebook");
    EXPECT_EQ(Pref(), 0);
    EXPECT_FALSE(SignInManager::hasLogin("Facebook"));
}

// Three endings without a name fetch, told apart by code and stored value: a cancel gives 2 and
// keeps the value, an error gives 0 and stores 0, and a missing SDK gives 0 and keeps the value.
TEST_F(FacebookManagerTest, CancelErrorAndNoSdk) {
    FacebookManager& channel = Registered();
    engine::PlayerPrefs::SetInt("FB_LOGIN", 1);
    channel.Login();
    engine::FacebookLoginResult cancelled;
    cancelled.cancelled = true;
    facebook->CompleteLogin(cancelled, false);
    EXPECT_FALSE(channel.IsLogging());
    EXPECT_EQ(channel.LoginResultState(), 2);
    EXPECT_EQ(Pref(), 1);  // unchanged
    EXPECT_EQ(facebook->PendingGraphs(), 0u);

    channel.Login();
    engine::FacebookLoginResult failed;
    failed.error = "network down";
    facebook->CompleteLogin(failed, false);
    EXPECT_FALSE(channel.IsLogging());
    EXPECT_EQ(channel.LoginResultState(), 0);
    EXPECT_EQ(Pref(), 0);
    EXPECT_EQ(Messages(engine::LogType::Error), Lines{"Facebook Login Error: network down"});

    // The SDK not initialised: the request ends at once, nothing stored.
    engine::PlayerPrefs::SetInt("FB_LOGIN", 7);
    facebook->initialized = false;
    channel.Login();
    EXPECT_FALSE(channel.IsLogging());
    EXPECT_EQ(channel.LoginResultState(), 0);
    EXPECT_EQ(facebook->PendingLogins(), 0u);
    EXPECT_EQ(Pref(), 7);
}

TEST_F(FacebookManagerTest, AFailedInitialisationIsLoggedAndLoginEndsAtOnce) {
    // Must be set before Registered(), because registration already runs Init.
    facebook->initAnswer = false;
    FacebookManager& channel = Registered();
    EXPECT_EQ(Messages(engine::LogType::Log), Lines{"Failed to Initialize the Facebook SDK"});
    channel.Login();
    EXPECT_FALSE(channel.IsLogging());
    EXPECT_EQ(facebook->PendingLogins(), 0u);
}

// The login itself has succeeded in each case, so the code stays 1 and the request ends; a bad
// name answer costs the name and nothing else.
TEST_F(FacebookManagerTest, NameAnswersThatLeaveTheNameUnset) {
    struct Case {
        const char* what;
        // False hands CompleteGraph a null result, which stands for a fetch that got no answer.
        bool answered;
        engine::FacebookGraphResult result;
        std::string name;
    };
    const std::vector<Case> cases = {
        {"no answer", false, {}, ""},
        {"an error", true, {"expired", R"({"name":"X"})"}, ""},
        {"not JSON", true, {"", "{name: X"}, ""},
        {"not an object", true, {"", R"(["name"])"}, ""},
        {"no name", true, {"", R"({"id":"1"})"}, ""},
        // A name that is not text is no name, however deeply it nests.
        {"a number name", true, {"", R"({"name":42})"}, ""},
        {"an object name", true, {"", R"({"name":{"first":"Ann"}})"}, ""},
        {"a name nested 100000 levels",
         true,
         {"", R"({"name":)" + std::string(100000, '[') + std::string(100000, ']') + "}"},
         ""},
    };
    FacebookManager& channel = Registered();
    // One channel serves the whole table. That works because each round ends its request: a login
    // still waiting for its answer would swallow the next Login.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        channel.Login();
        facebook->CompleteLogin(Success(), true);
        facebook->CompleteGraph(c.answered ? &c.result : nullptr);
        EXPECT_FALSE(channel.IsLogging());
        EXPECT_EQ(channel.LoginResultState(), 1);
        EXPECT_EQ(Name(), c.name);
    }
}

TEST_F(FacebookManagerTest, AReplacedRequestStillFinishesItsNameFetch) {
    FacebookManager& channel = Registered();
    channel.Login();
    facebook->CompleteLogin(Success(), true);
    // The copied pointer keeps the first request alive after the channel has moved on to the
    // second.
    auto first = channel.currentLoginRequest;
    channel.Login();  // the first only fetches the name: a new request replaces it
    EXPECT_NE(channel.currentLoginRequest, first);
    engine::FacebookGraphResult answer{"", R"({"name":"Old"})"};
    // The second login has not been answered and so has no name fetch yet; this answer belongs to
    // the first request.
    facebook->CompleteGraph(&answer);
    EXPECT_EQ(first->UserName, "Old");
    EXPECT_EQ(channel.currentLoginRequest->UserName, "");
    // MoveNext tells a waiting routine whether to go on waiting: false for the finished first
    // request, true for the second, which still has no login answer.
    EXPECT_FALSE(first->MoveNext());
    EXPECT_TRUE(channel.currentLoginRequest->MoveNext());
}

TEST_F(FacebookManagerTest, ARoutineWaitsForTheLoginAndTheNameFetch) {
    FacebookManager& channel = Registered();
    channel.Login();
    auto request = channel.currentLoginRequest;
    bool done = false;
    auto* host = engine::GameObject::Create("Waiter")->AddComponent<engine::Component>();
    // The request and the flag are passed as parameters because a coroutine copies those into its
    // frame. Captures would live in the temporary lambda, which is gone after this statement while
    // the routine still waits.
    host->StartCoroutine([](std::shared_ptr<FacebookManager::LoginFBRequest> r, bool* d) -> engine::Routine {
        co_await r;
        *d = true;
    }(request, &done));
    Frame();
    facebook->CompleteLogin(Success(), true);
    Frame();
    EXPECT_FALSE(done);  // the name is still being fetched
    engine::FacebookGraphResult answer{"", R"({"name":"Ann"})"};
    facebook->CompleteGraph(&answer);
    Frame();
    EXPECT_TRUE(done);
    // The request is only something to wait for and yields no value.
    EXPECT_EQ(request->Current(), std::nullopt);
}

// These calls are static and need no registered channel. Parameters that are not given stay absent
// instead of turning into an empty map, and the level 12 travels as the "level" parameter, not as
// the value to sum.
TEST_F(FacebookManagerTest, AppEvents) {
    FacebookManager::LogPurchase(4.99f);
    FacebookManager::TrackEvent("open", std::nullopt);
    FacebookManager::TrackLevelAchievedEvent("level", 12);
    ASSERT_EQ(facebook->purchases.size(), 1u);
    EXPECT_FLOAT_EQ(facebook->purchases[0].value, 4.99f);
    EXPECT_EQ(facebook->purchases[0].currency, "USD");
    EXPECT_TRUE(facebook->purchases[0].parameters.empty());
    ASSERT_EQ(facebook->appEvents.size(), 2u);
    EXPECT_FALSE(facebook->appEvents[0].parameters.has_value());
    EXPECT_FALSE(facebook->appEvents[1].valueToSum.has_value());
    EXPECT_EQ(facebook->appEvents[1].parameters,
              (engine::FacebookParameters{{"level", engine::FacebookValue(12)}}));
}

}  // namespace
