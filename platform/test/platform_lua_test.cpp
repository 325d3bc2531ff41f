// The scripts' view of PlatformUtilsSharp and SignInManager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "binding/lua_error.h"
#include "binding/lua_state.h"
#include "platform/platform_wrappers.h"
#include "platform/signin/google_sign_in_manager.h"
#include "platform/signin/sign_in_manager.h"
#include "platform/test/platform_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Runs Lua chunks against the registered wrappers, with the fakes underneath. A test scripts the
// fakes, lets the chunk check its own results with assert, then checks in C++ what reached the
// fakes. A failed assert or a refused argument leaves DoString as a LuaError, so a bad result
// inside a script fails the test. Registration follows the base setup, and a new state per test
// means that no script globals carry over.
class PlatformLuaTest : public platformtest::PlatformTest {
  protected:
    void SetUp() override {
        PlatformTest::SetUp();
        platform::RegisterPlatformWrappers(lua.L());
    }
    // Being a member of the derived class, the state outlives TearDown and is destroyed before the
    // fakes held by the base.
    binding::LuaState lua;
};

TEST_F(PlatformLuaTest, PlatformUtilsSharpFromScripts) {
    OnAndroid(true);
    // Answers are keyed by full class name and method, so a wrong name on either side would miss
    // this one.
    java->Answer("com.game.framework.MobilerLuaHelper.getLocalLanguage", std::string("fr"));
    lua.DoString(
        "assert(PlatformUtilsSharp.GetLocalLanguage() == 'fr')\n"
        "assert(PlatformUtilsSharp.IsShowDownloadPrompt() == false)\n"
        "assert(PlatformUtilsSharp.GetAdid() == '')\n"
        "assert(PlatformUtilsSharp.Instance == nil)\n"
        "assert(PlatformUtilsSharp.New == nil)\n"
        "PlatformUtilsSharp.ContactUs('a', 'b', 'c')\n"
        "PlatformUtilsSharp.TrackEvent('bare')\n"
        "PlatformUtilsSharp.TrackEvent('one', {level = 3})\n",
        "utils");
    EXPECT_EQ(java->CallCount("com.game.framework.MobilerLuaHelper.showContact"), 1);
    auto events = attribution->Events();
    ASSERT_EQ(events.size(), 2u);
    // Leaving the table out arrives as no value, which is different from an empty map. In the
    // second event the Lua number 3 has become the text "3".
    EXPECT_FALSE(events[0].values.has_value());
    EXPECT_EQ(events[1].values, (engine::TextMap{{"level", "3"}}));

    // A Java failure is a Lua error; a table with a non-text value is refused.
    java->Throw("com.game.framework.MobilerLuaHelper.quitGame", "java.lang.SecurityException");
    EXPECT_THROW(lua.DoString("PlatformUtilsSharp.QuitGame()", "quit"), binding::LuaError);
    // Numbers are accepted and turned into text, as level = 3 was above; a nested table has no
    // such form.
    EXPECT_THROW(lua.DoString("PlatformUtilsSharp.TrackEvent('x', {a = {}})", "bad map"), binding::LuaError);
    EXPECT_EQ(java->LiveRefs(), 0);
}

// Lua leaves the order of pairs unspecified, so the script records it first and passes the same
// unmodified table afterwards; two traversals without a change in between agree. The numeric entry
// [4] = 5 also checks that key and value become text, as "4=5".
TEST_F(PlatformLuaTest, AMapKeepsTheTablesOwnOrder) {
    // The order is the table's traversal order, whatever it is; the map is built in that order.
    lua.DoString(
        "t = {b = '2', a = '1', c = 'x', [4] = 5}\n"
        "order = {}\n"
        "for k, v in pairs(t) do order[#order + 1] = tostring(k) .. '=' .. tostring(v) end\n"
        "PlatformUtilsSharp.TrackEvent('ordered', t)\n",
        "order");
    lua_State* L = lua.L();
    lua_getglobal(L, "order");
    Lines want;
    for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
        lua_rawgeti(L, -1, i);
        // The text is copied into the vector before the pop. Popping one value puts the order
        // table back on top, so index -1 is right again for the next round.
        want.push_back(lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    auto events = attribution->Events();
    ASSERT_EQ(events.size(), 1u);
    Lines got;
    // Built in the map's own iteration order and compared as a vector, so a map that sorted its
    // keys would fail whenever the traversal is not sorted.
    for (const auto& [k, v] : *events[0].values) got.push_back(k + "=" + v);
    EXPECT_EQ(got, want);
}

TEST_F(PlatformLuaTest, SignInManagerFromScripts) {
    OnAndroid(true);
    platform::GoogleSignInManager::Register();
    java->Answer("com.game.framework.GPlusHelper.hasLogined", true);
    // The registry stores the interface type; the cast holds because Register has just put a
    // GoogleSignInManager under this name. Using at() throws on a missing name instead of
    // inserting an empty entry.
    auto& google =
        static_cast<platform::GoogleSignInManager&>(*platform::SignInManager::managers.at("GoogleSignIn"));
    // Feeds the sign-in answer in directly: gPlusId comes back as the user id and idToken as the
    // token, and the result state becomes 1.
    google.OnSignIn(R"({"isSuccess":true,"idToken":"tok","gPlusId":"42"})");
    // Output parameters come back as extra return values, with nil passed in their places. An
    // unknown name yields nil for id, token and email, but empty text for name and gender.
    lua.DoString(
        "assert(SignInManager.hasSignInAbility('GoogleSignIn'))\n"
        "assert(not SignInManager.hasSignInAbility(''))\n"
        "local id, token = SignInManager.GetUserIDAndToken('GoogleSignIn', nil, nil)\n"
        "assert(id == '42' and token == 'tok')\n"
        "local n, g, e = SignInManager.GetProfile('Nope', nil, nil, nil)\n"
        "assert(n == '' and g == '' and e == nil)\n"
        "local id2, token2 = SignInManager.GetUserIDAndToken('Nope', nil, nil)\n"
        "assert(id2 == nil and token2 == nil)\n"
        "assert(SignInManager.LoginResultState('GoogleSignIn') == 1)\n"
        "SignInManager.Login('GoogleSignIn')\n"
        "assert(SignInManager.IsLogging('GoogleSignIn'))\n"
        // The map: read, then replaced by a table without the channel.
        "local m = SignInManager.managers\n"
        "local channel = m.GoogleSignIn\n"
        "assert(channel:IsLogging())\n"
        "SignInManager.managers = {}\n"
        "assert(not SignInManager.hasSignInAbility('GoogleSignIn'))\n"
        "SignInManager.managers = {Other = channel}\n"
        "assert(SignInManager.IsLogging('Other'))\n",
        "signin");
    // Assigning the map replaces it instead of merging: only Other is left, although GoogleSignIn
    // was there at the start.
    EXPECT_EQ(platform::SignInManager::managers.size(), 1u);
    // A nil name is an error, whereas the empty name above was simply answered with false.
    EXPECT_THROW(lua.DoString("SignInManager.Login(nil)", "nil name"), binding::LuaError);
    EXPECT_THROW(lua.DoString("SignInManager.managers = {Bad = 1}", "bad map"), binding::LuaError);
}

}  // namespace
