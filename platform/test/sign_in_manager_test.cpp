// The sign-in registry: answers for registered and unregistered names, and what it asks a channel.
#include "platform/signin/sign_in_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/test/platform_fixture.h"

namespace {

using platform::SignInManager;
using Text = platform::ISignInManager::Text;

// A channel that records what it was asked and answers fixed values.
class RecordingChannel : public platform::ISignInManager {
  public:
    std::vector<std::string> asked;
    // Set by the test. The registry consults it through hasLogin before it asks for user data.
    bool signedIn = false;
    void Init() override { asked.push_back("Init"); }
    void Login() override { asked.push_back("Login"); }
    // The comma operator records the question, then yields the fixed answer. True here and 2 below
    // differ from the false and 0 given for unknown names, so the two sources cannot be confused.
    bool IsLogging() override { return asked.push_back("IsLogging"), true; }
    int LoginResultState() override { return asked.push_back("LoginResultState"), 2; }
    void Logout() override { asked.push_back("Logout"); }
    bool hasLogin() override { return asked.push_back("hasLogin"), signedIn; }
    void GetUserIDAndToken(Text& id, Text& token) override {
        asked.push_back("GetUserIDAndToken");
        id = "u1";
        token = "t1";
    }
    void GetProfile(Text& name, Text& gender, Text& email) override {
        asked.push_back("GetProfile");
        name = "Ann";
        gender = "f";
        email = "a@x";
    }
};

// One complete set of registry answers. The defaulted comparison goes member by member, and a Text
// without a value is not equal to an empty one, so the two stay distinct.
struct Answers {
    bool ability, logging, signedIn;
    int state;
    Text id, token, name, gender, email;
    bool operator==(const Answers&) const = default;
};

Answers Ask(const std::string& name) {
    // Braced initialisers are evaluated left to right, which fixes the order in which the channel
    // is asked; the expected lists depend on it.
    Answers a{SignInManager::hasSignInAbility(name), SignInManager::IsLogging(name),
              SignInManager::hasLogin(name), SignInManager::LoginResultState(name)};
    // Filled beforehand, so that an empty result proves that the registry cleared the outputs
    // instead of leaving them alone. Name and gender start without a value and must come back as
    // empty text.
    a.id = a.token = "placeholder";
    SignInManager::GetUserIDAndToken(name, a.id, a.token);
    a.email = "placeholder";
    SignInManager::GetProfile(name, a.name, a.gender, a.email);
    return a;
}

class SignInManagerTest : public platformtest::PlatformTest {};

TEST_F(SignInManagerTest, AnswersByNameAndSignedInState) {
    auto channel = std::make_shared<RecordingChannel>();
    SignInManager::Register("Test", channel);
    const Answers unregistered{false, false, false, 0, std::nullopt, std::nullopt, "", "", std::nullopt};
    struct Case {
        const char* name;
        bool signedIn;
        Answers want;
        std::vector<std::string> asked;
    };
    // The ability check does not reach the channel. For user data the registry asks hasLogin again
    // both times, and GetUserIDAndToken and GetProfile are called only if it says yes; signed out,
    // the outputs get the same values as for an unknown name.
    const std::vector<Case> cases = {
        {"", false, unregistered, {}},
        {"test", false, unregistered, {}},  // names compare exactly
        {"Test",
         false,
         {true, true, false, 2, std::nullopt, std::nullopt, "", "", std::nullopt},
         {"IsLogging", "hasLogin", "LoginResultState", "hasLogin", "hasLogin"}},
        {"Test",
         true,
         {true, true, true, 2, "u1", "t1", "Ann", "f", "a@x"},
         {"IsLogging", "hasLogin", "LoginResultState", "hasLogin", "GetUserIDAndToken", "hasLogin",
          "GetProfile"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.name + "' signed in " + (c.signedIn ? "yes" : "no"));
        channel->signedIn = c.signedIn;
        channel->asked.clear();
        EXPECT_EQ(Ask(c.name), c.want);
        EXPECT_EQ(channel->asked, c.asked);
    }
    channel->asked.clear();
    SignInManager::Login("Test");
    SignInManager::Logout("Test");
    SignInManager::Login("Other");
    // The login for the unregistered "Other" was ignored: it neither failed nor reached this
    // channel.
    EXPECT_EQ(channel->asked, (std::vector<std::string>{"Login", "Logout"}));

    // A second registration under the name replaces the first.
    auto second = std::make_shared<RecordingChannel>();
    SignInManager::Register("Test", second);
    SignInManager::Login("Test");
    EXPECT_EQ(second->asked, std::vector<std::string>{"Login"});
    EXPECT_EQ(SignInManager::managers.size(), 1u);
}

}  // namespace
