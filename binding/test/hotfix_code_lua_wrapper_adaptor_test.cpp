/*
 * Checks how functions registered from C++ under a numeric id reach Lua. One adaptor function
 * serves many closures: each carries an id, and a call is passed on to the function registered
 * under it. The tests build modules and classes with a Registrar, then call them from scripts and
 * compare results on either side. Preload openers are covered as well, with one kept per host
 * type.
 */
#include "binding/hotfix_code_lua_wrapper_adaptor.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "binding/lua_state.h"
#include "binding/test/fake_reader.h"

namespace binding {
namespace {

class HotfixAdaptorTest : public ::testing::Test {
  protected:
    testing::FakeReader reader;
    LuaState s;
};

TEST_F(HotfixAdaptorTest, IdsCountUpInRegistrationOrderAndReachTheirFunction) {
    // Ids are compared relative to the first one, since other registrations in the process may
    // already have taken some. Eight more follow, so the last is first + 9.
    double first = HotfixCodeLuaWrapperAdaptor::RegFunction([](lua_State*) { return 0; });
    for (int i = 0; i < 8; ++i) HotfixCodeLuaWrapperAdaptor::RegFunction([](lua_State*) { return 0; });
    double tenth = HotfixCodeLuaWrapperAdaptor::RegFunction([](lua_State* L) {
        lua_pushstring(L, "tenth");
        return 1;
    });
    EXPECT_EQ(tenth, first + 9);

    Registrar r(s.L());
    r.BeginModule("Hot");
    // Both closures use the same C++ function; the id alone decides where a call goes.
    r.PushFunction(&HotfixCodeLuaWrapperAdaptor::HotfixWrapperAdaptor, tenth);
    lua_setfield(s.L(), -2, "tenth");
    // A closure whose id was never registered.
    r.PushFunction(&HotfixCodeLuaWrapperAdaptor::HotfixWrapperAdaptor, 1e9);
    lua_setfield(s.L(), -2, "missing");
    r.EndModule();

    s.DoString(
        "assert(Hot.tenth() == 'tenth')\n"
        "local ok, err = pcall(Hot.missing)\n"
        "assert(not ok and err:find('No Available Function to Handler 1000000000', 1, true), err)\n",
        "ids");
}

TEST_F(HotfixAdaptorTest, RegisteredFunctionsVariablesAndAccessorsWork) {
    struct Point {
        virtual ~Point() = default;
        double x = 1;
    };
    // Static, so that the setter lambda below can write to it without a capture.
    static double stored = 0;
    Registrar r(s.L());
    r.BeginModule("Mod");
    RegHotfixFunction(r, "add", [](lua_State* L) {
        lua_pushnumber(L, luaL_checknumber(L, 1) + luaL_checknumber(L, 2));
        return 1;
    });
    // A C++ exception must arrive in the script as an ordinary Lua error that pcall can catch,
    // with its message kept.
    RegHotfixFunction(r, "fail", [](lua_State*) -> int { throw std::runtime_error("module failure"); });
    r.BeginClass<Point>("Point");
    RegHotfixFunction(r, "New", [](lua_State* L) {
        Push(L, std::make_shared<Point>());
        return 1;
    });
    // The null setter makes x read-only: reading it gives 1, and assigning to it raises an error.
    RegHotfixVar(
        r, "x",
        [](lua_State* L) {
            lua_pushnumber(L, Check<Point*>(L, 1)->x);
            return 1;
        },
        nullptr);
    // The setter receives the object, the key and the value in that order, so for p[3] = 42 the
    // value is argument 3.
    RegHotfixThis(r, nullptr, [](lua_State* L) {
        stored = luaL_checknumber(L, 3);
        return 0;
    });
    r.EndClass();
    r.EndModule();

    s.DoString(
        "assert(Mod.add(2, 3) == 5)\n"
        "local ok, err = pcall(Mod.fail)\n"
        "assert(not ok and err:find('module failure'), err)\n"
        "local p = Mod.Point.New()\n"
        "assert(p.x == 1)\n"
        "assert(not pcall(function() p.x = 2 end))\n"  // no setter was given
        "p[3] = 42\n",
        "members");
    EXPECT_EQ(stored, 42);
}

TEST_F(HotfixAdaptorTest, PreloadOpenerIsAddedOncePerHostType) {
    int opened = 0;
    // The opener captures the counter by reference, so require must run while opened is still in
    // scope.
    auto opener = [&opened](lua_State* L) {
        ++opened;
        lua_newtable(L);
        return 1;
    };
    Registrar r(s.L());
    r.BeginPreLoad();
    AddPreLoadHotFix(r, "game.first", opener, "Game.Battle");
    AddPreLoadHotFix(r, "game.second", opener, "Game.Battle");  // same host type: ignored
    AddPreLoadHotFix(r, "plain", opener, "Plain");
    r.EndPreLoad();

    s.DoString(
        "assert(package.preload['game.first'] ~= nil)\n"
        "assert(package.preload['game.second'] == nil)\n"
        "require('game.first'); require('plain')\n",
        "preload");
    // One run each for game.first and plain; adding an opener does not run it.
    EXPECT_EQ(opened, 2);
    // The part before the dot in "Game.Battle" becomes a prefix. "Plain" has no dot, so it adds
    // neither itself nor an empty prefix.
    EXPECT_TRUE(IsPreloadPrefix(s.L(), "Game"));
    EXPECT_FALSE(IsPreloadPrefix(s.L(), ""));
    EXPECT_FALSE(IsPreloadPrefix(s.L(), "Plain"));
}

}  // namespace
}  // namespace binding
