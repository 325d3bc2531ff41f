// The Google and Apple channels: the plugin calls on Android and elsewhere, the answer table, and the
// identity token kept out of the log and the log file.
#include "platform/signin/google_sign_in_manager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/u_log.h"
#include "engine/game_object.h"
#include "engine/messages.h"
#include "engine/player_prefs.h"
#include "platform/platform_utils_sharp.h"
#include "platform/signin/facebook_manager.h"
#include "platform/signin/sign_in_manager.h"
#include "platform/test/platform_fixture.h"

namespace {

using platform::GoogleSignInManager;
using platform::SignInManager;
using Lines = std::vector<std::string>;
using Text = platform::ISignInManager::Text;
// Covers the Google channel from its setup to the answers of its Java plugin, along with the Apple
// channel, which does nothing. A login calls the plugin and leaves the channel running; the answer
// comes later as JSON, either handed straight to OnSignIn or sent by message to
// PlatformUtilsSharp, which passes it to the static handler that the channel's Init installed.
// Through the registry the account is visible only while the plugin also reports a login. The last
// test sends one marked token through both the Google and the Facebook flows and searches the log
// for it.
constexpr const char* kPlugin = "com.game.framework.GPlusHelper";

class GoogleSignInTest : public platformtest::PlatformTest {
  protected:
    // Gives the instance held by the registry, so direct calls and calls through SignInManager
    // meet the same channel.
    GoogleSignInManager& Registered() {
        GoogleSignInManager::Register();
        return static_cast<GoogleSignInManager&>(*SignInManager::managers.at("GoogleSignIn"));
    }
    // Reads -1 when nothing has been stored, which differs from the 0 and 1 the channel writes.
    int Pref() { return engine::PlayerPrefs::GetInt("G_LOGIN", -1); }
};

TEST_F(GoogleSignInTest, InitConfiguresTheSdkAndInstallsTheAnswerHandler) {
    // Loaded before the registration, since that is when the client id is read from the settings.
    ASSERT_TRUE(core::Settings::LoadFromText(R"({"googleWebClientId": "web-1.apps"})"));
    Registered();
    EXPECT_EQ(google->sets, 1);
    auto configuration = google->Configuration();
    EXPECT_FALSE(configuration.useGameSignIn);
    EXPECT_FALSE(configuration.requestIdToken);
    EXPECT_EQ(configuration.webClientId, "web-1.apps");
    EXPECT_TRUE(static_cast<bool>(platform::PlatformUtilsSharp::onGPlusLoginCallback));
}

TEST_F(GoogleSignInTest, PluginCallsOnAndroidAndElsewhere) {
    GoogleSignInManager& channel = Registered();
    // The prepared answer stays in force for both rounds. Off Android the result is still false,
    // because the plugin is not asked.
    java->Answer(std::string(kPlugin) + ".hasLogined", true);
    for (bool android : {true, false}) {
        SCOPED_TRACE(android ? "Android" : "elsewhere");
        OnAndroid(android);
        java->ClearCalls();
        // 5 is a value the channel does not write, so the 0 found after Logout must come from
        // Logout.
        engine::PlayerPrefs::SetInt("G_LOGIN", 5);
        SignInManager::Login("GoogleSignIn");
        EXPECT_TRUE(channel.IsLogging());
        EXPECT_EQ(SignInManager::hasLogin("GoogleSignIn"), android);
        SignInManager::Logout("GoogleSignIn");
        EXPECT_EQ(Pref(), 0);
        // The order matters as well as the content: login, then one query from hasLogin, then
        // logout.
        const Lines onAndroid = {std::string(kPlugin) + ".login()", std::string(kPlugin) + ".hasLogined()",
                                 std::string(kPlugin) + ".logout()"};
        EXPECT_EQ(java->Calls(), android ? onAndroid : Lines{});
        EXPECT_EQ(java->LiveRefs(), 0);
    }
    // One line for the two rounds together, so just one of them writes it.
    EXPECT_EQ(Messages(engine::LogType::Log), Lines{"LoginGoogleBack"});

    // A failing "login" reaches the caller; the channel stays running with code 0.
    OnAndroid(true);
    java->Throw(std::string(kPlugin) + ".login", "java.lang.RuntimeException");
    EXPECT_THROW(channel.Login(), engine::JavaException);
    EXPECT_TRUE(channel.IsLogging());
    EXPECT_EQ(channel.LoginResultState(), 0);
    EXPECT_EQ(java->LiveRefs(), 0);
}

// Three outcomes are expected. A complete success stores the id and token. A readable answer that
// reports failure, or lacks a text token or id, signs the user out, stores 0 and keeps the old id
// and token. An answer whose isSuccess cannot be read throws and leaves the login flag and the
// stored value as they were.
TEST_F(GoogleSignInTest, AnswerTable) {
    struct Case {
        std::string answer;
        bool throws;
        bool loggedIn;
        // The code is 0 in the throwing rows too, because the new Login cleared the 1 of the
        // earlier success; pref stays 5 there, as nothing is written.
        int state, pref;
        Text id, token;  // after an earlier success with "old-id" and "old-token"
    };
    const std::vector<Case> cases = {
        {R"({"isSuccess":true,"idToken":"tok","gPlusId":"42"})", false, true, 1, 1, "42", "tok"},
        {R"({"isSuccess":false,"idToken":"tok","gPlusId":"42"})", false, false, 0, 0, "old-id", "old-token"},
        {R"({"isSuccess":true,"gPlusId":"42"})", false, false, 0, 0, "old-id", "old-token"},
        {R"({"isSuccess":true,"idToken":"tok"})", false, false, 0, 0, "old-id", "old-token"},
        {R"({"isSuccess":true,"idToken":7,"gPlusId":"42"})", false, false, 0, 0, "old-id", "old-token"},
        {R"({"isSuccess":"yes"})", true, true, 0, 5, "old-id", "old-token"},
        {R"({"idToken":"tok"})", true, true, 0, 5, "old-id", "old-token"},
        {R"(["isSuccess"])", true, true, 0, 5, "old-id", "old-token"},
        {R"({"isSuccess":true,"idToken":"tok)", true, true, 0, 5, "old-id", "old-token"},
        {"", true, true, 0, 5, "old-id", "old-token"},
        // Nesting deeper than any answer needs is refused before the value is walked.
        {R"({"isSuccess":true,"idToken":"tok","gPlusId":"42","x":)" + std::string(100000, '[') +
             std::string(100000, ']') + "}",
         true, true, 0, 5, "old-id", "old-token"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.substr(0, 80));
        GoogleSignInManager channel;
        channel.Init();
        // Gives the channel an earlier account, so that the table can show whether a bad answer
        // keeps or replaces it.
        channel.OnSignIn(R"({"isSuccess":true,"idToken":"old-token","gPlusId":"old-id"})");
        // Comes after the first answer, which stores 1 and would otherwise overwrite the marker.
        engine::PlayerPrefs::SetInt("G_LOGIN", 5);
        channel.Login();
        if (c.throws) {
            try {
                channel.OnSignIn(c.answer);
                ADD_FAILURE() << "no failure";
            } catch (const std::runtime_error& e) {
                // A fixed text is required because a message quoting the JSON could carry the
                // token into the log.
                EXPECT_STREQ(e.what(), GoogleSignInManager::kBadAnswer);  // nothing of the answer
            }
        } else {
            channel.OnSignIn(c.answer);
        }
        // Holds for the throwing rows as well: the request must be ended before the exception
        // leaves, or the channel would seem to be running for good.
        EXPECT_FALSE(channel.IsLogging());
        EXPECT_EQ(channel.LoggedIn, c.loggedIn);
        EXPECT_EQ(channel.LoginResultState(), c.state);
        EXPECT_EQ(Pref(), c.pref);
        Text id, token;
        channel.GetUserIDAndToken(id, token);
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(token, c.token);
    }
}

// A channel destroyed before the plugin answers is never called, however it was made: its destructor
// takes back the handler its Init installed, and leaves a later channel's handler in place.
TEST_F(GoogleSignInTest, AChannelDestroyedBeforeItsAnswerIsNeverCalled) {
    struct Case {
        const char* name;
        // Both kinds of ownership are tried because the clean-up must not depend on the channel
        // being held by a shared pointer.
        bool shared;
        bool laterChannel;  // a second channel initialised after the first, before it dies
    };
    const Case cases[] = {
        {"made directly", false, false},
        {"shared", true, false},
        {"made directly, then a later channel", false, true},
        {"shared, then a later channel", true, true},
    };
    // The receiver of the message below; it forwards the answer to whichever handler is installed
    // at that moment.
    engine::GameObject::Create("PlatformObject")->AddComponent<platform::PlatformUtilsSharp>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::PlatformUtilsSharp::onGPlusLoginCallback = nullptr;
        engine::PlayerPrefs::SetInt("G_LOGIN", 5);
        // Declared outside the inner block so that it outlives the first channel and can still
        // receive the answer.
        GoogleSignInManager later;
        {
            std::shared_ptr<GoogleSignInManager> shared;
            std::unique_ptr<GoogleSignInManager> direct;  // as hot-update code may make one
            // The assignment inside the chosen branch fills one of the two pointers, and the
            // reference is bound to what it owns. Both pointers die at the end of the block,
            // taking the channel with them.
            GoogleSignInManager& channel = c.shared ? *(shared = std::make_shared<GoogleSignInManager>())
                                                    : *(direct = std::make_unique<GoogleSignInManager>());
            channel.Init();
            channel.Login();
            // Replaces the first channel's handler, so that channel's destructor must notice that
            // the installed one is no longer its own.
            if (c.laterChannel) later.Init();
        }
        // The answer to the first channel's login arrives after that channel is gone.
        engine::SendMessage("PlatformObject", "OnGPlusSignIn",
                            R"({"isSuccess":true,"idToken":"tok","gPlusId":"42"})");
        EXPECT_EQ(static_cast<bool>(platform::PlatformUtilsSharp::onGPlusLoginCallback), c.laterChannel);
        // The later channel never called Login, yet it accepts the answer and moves to code 1,
        // since the handler is not tied to a particular request.
        EXPECT_EQ(later.LoginResultState(), c.laterChannel ? 1 : 0);
        // 5 means that no channel handled the answer; 1 was stored by the later one.
        EXPECT_EQ(Pref(), c.laterChannel ? 1 : 5);
    }
}

TEST_F(GoogleSignInTest, TheRegistryHidesTheAccountWhileThePluginSaysSignedOut) {
    OnAndroid(true);
    Registered();
    auto* object = engine::GameObject::Create("PlatformObject");
    object->AddComponent<platform::PlatformUtilsSharp>();
    SignInManager::Login("GoogleSignIn");
    // Takes the full path of a real answer: the message, PlatformUtilsSharp, the static handler,
    // then OnSignIn.
    engine::SendMessage("PlatformObject", "OnGPlusSignIn",
                        R"({"isSuccess":true,"idToken":"tok","gPlusId":"42"})");
    EXPECT_FALSE(SignInManager::IsLogging("GoogleSignIn"));
    EXPECT_EQ(SignInManager::LoginResultState("GoogleSignIn"), 1);

    Text id, token, name, gender, email;
    SignInManager::GetUserIDAndToken("GoogleSignIn", id, token);  // the plugin answers false
    // The channel already holds "42", but the registry asks hasLogin first and gives out null
    // while that is false.
    EXPECT_EQ(id, std::nullopt);
    java->Answer(std::string(kPlugin) + ".hasLogined", true);
    SignInManager::GetUserIDAndToken("GoogleSignIn", id, token);
    EXPECT_EQ(id, "42");
    EXPECT_EQ(token, "tok");
    SignInManager::GetProfile("GoogleSignIn", name, gender, email);
    // This channel has no profile data, and once signed in it answers with empty text instead of
    // null.
    EXPECT_EQ(name, "");
    EXPECT_EQ(gender, "");
    EXPECT_EQ(email, "");
    SignInManager::Logout("GoogleSignIn");
    EXPECT_EQ(SignInManager::LoginResultState("GoogleSignIn"), 1);  // Logout keeps the code
    EXPECT_EQ(java->LiveRefs(), 0);
}

// Register adds no channel, and Login ends at once with code 0, so a caller waiting on IsLogging
// does not hang.
TEST_F(GoogleSignInTest, AppleRegistersNothingAndSignsNobodyIn) {
    platform::AppleSignInManager::Register();
    EXPECT_FALSE(SignInManager::hasSignInAbility("AppleSignIn"));
    EXPECT_TRUE(SignInManager::managers.empty());
    EXPECT_FALSE(platform::AppleSignInManager::isAppleSinginAvaliable());
    platform::AppleSignInManager apple;
    apple.Init();
    apple.Login();
    EXPECT_FALSE(apple.IsLogging());
    EXPECT_EQ(apple.LoginResultState(), 0);
    EXPECT_FALSE(apple.hasLogin());
    // Filled beforehand so that the call is seen to overwrite them.
    Text id = "x", token = "y";
    apple.GetUserIDAndToken(id, token);
    EXPECT_EQ(id, std::nullopt);
    apple.Logout();
    apple.GetUserIDAndToken(id, token);
    // Logout turns the null id and token into empty text, so the two states can be told apart.
    EXPECT_EQ(id, "");
    EXPECT_EQ(token, "");
}

// Every sign-in path with one sentinel in every token and raw answer: it reaches neither a log line
// nor the log file.
TEST_F(GoogleSignInTest, TheSentinelTokenReachesNoLogLineAndNoLogFile) {
    const std::string sentinel = "SENTINEL-7f3a9c";
    OnAndroid(true);
    auto* object = engine::GameObject::Create("GameManagerForLog");
    // The sink keeps state in its class. It is cleared before the component is added, so that the
    // file starts fresh, and again at the end, so that later tests do not inherit it.
    core::ULog::ResetClassState();
    object->AddComponent<core::ULog>();
    // Sits on the same object as the sink, which is why the messages below are addressed to
    // "GameManagerForLog".
    object->AddComponent<platform::PlatformUtilsSharp>();
    Frame();  // the sink opens its file on its first frame
    GoogleSignInManager::Register();
    platform::FacebookManager::Register();

    SignInManager::Login("GoogleSignIn");
    // Three answers carry the marker: a success, a text that breaks off after the token, and one
    // with the marker in place of the boolean. OnSignIn throws on the last two, so the text of
    // that failure is checked as well.
    engine::SendMessage("GameManagerForLog", "OnGPlusSignIn",
                        R"({"isSuccess":true,"idToken":")" + sentinel + R"(","gPlusId":"42"})");
    SignInManager::Login("GoogleSignIn");
    engine::SendMessage("GameManagerForLog", "OnGPlusSignIn", R"({"isSuccess":true,"idToken":")" + sentinel);
    SignInManager::Login("GoogleSignIn");
    engine::SendMessage("GameManagerForLog", "OnGPlusSignIn", R"({"isSuccess":")" + sentinel + R"("})");

    engine::FacebookLoginResult result;
    // The marker goes into the access token, the authentication token and the raw result, so
    // printing any of them would be found.
    result.accessToken = engine::FacebookAccessToken{"10001", sentinel};
    result.authenticationToken = sentinel;
    result.rawResult = sentinel;
    SignInManager::Login("Facebook");
    facebook->CompleteLogin(result, true);
    // The same result is used again as an error, with the tokens still in it, to cover the error
    // line too.
    result.error = "denied";
    SignInManager::Login("Facebook");
    facebook->CompleteLogin(result, false);
    Text id, token;
    SignInManager::GetUserIDAndToken("Facebook", id, token);
    Frame();  // the sink writes what is pending
    // Destroying the object and running one more frame lets the sink finish before its file is
    // read.
    engine::Destroy(object);
    Frame();
    core::ULog::ResetClassState();

    // Without a line in the log the loop below would pass without having checked anything.
    ASSERT_FALSE(AllMessages().empty());
    for (const auto& line : AllMessages()) EXPECT_EQ(line.find(sentinel), std::string::npos) << line;
    std::ifstream file(dir / core::ULog::kFileName);
    ASSERT_TRUE(file.good());
    std::stringstream text;
    text << file.rdbuf();
    // Proves that the sink did write the login lines; an empty file would satisfy the last check
    // too.
    EXPECT_NE(text.str().find("LoginCallback"), std::string::npos);
    EXPECT_EQ(text.str().find(sentinel), std::string::npos);
}

}  // namespace
