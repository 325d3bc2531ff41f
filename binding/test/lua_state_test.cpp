/*
 * Exercises the Lua state wrapper from C++ with scripts held in strings: a FakeReader answers the
 * file requests from its files map and records what was asked. Each test declares the reader
 * before the LuaState, because the state already talks to it while it is being built. Many checks
 * run inside Lua: a failing assert there raises a Lua error, which leaves DoString as a LuaError
 * and fails the test. Several tests also compare lua_gettop before and after, so that a call which
 * leaves values on the stack is noticed.
 */
#include "binding/lua_state.h"

#include <gtest/gtest.h>

#include <thread>

#include "binding/native_modules.h"
#include "binding/test/fake_reader.h"
#include "engine/log.h"

namespace binding {
namespace {

using testing::FakeReader;

// Collects log lines as "type:message" while it is in scope; the second string the logger hands
// over is dropped. The callback captures this, so the object has to stay where it was built.
struct LogCapture {
    LogCapture() {
        engine::Logger::Reset();
        engine::Logger::SetMainThread();
        id = engine::Logger::AddCallback([this](const std::string& m, const std::string&, engine::LogType t) {
            lines.push_back(std::string(engine::LogTypeName(t)) + ":" + m);
        });
    }
    // The destructor body runs before the members are destroyed, so the callback is gone before
    // lines is.
    ~LogCapture() { engine::Logger::RemoveCallback(id); }
    int id;
    std::vector<std::string> lines;
};

TEST(LuaState, CreationHandsDefaultPathToReaderAndRemovesNativeLoaders) {
    FakeReader reader;
    LuaState s;
    // No script has run yet, so a recorded path can only come from building the state.
    EXPECT_FALSE(reader.paths.empty());
    EXPECT_EQ(lua_gettop(s.L()), 0);
    // Stock Lua 5.1 has four loaders: preload, Lua files, C libraries and the all-in-one C loader.
    // A count of 2 means two of them were taken out.
    s.DoString(
        "assert(package.path == '' and package.cpath == '')\n"
        "assert(#package.loaders == 2)\n",
        "check");
}

TEST(LuaState, RequireAsksTheReaderWithSlashes) {
    FakeReader reader;
    reader.files["ui/login"] = "return { name = ... }";
    // An unclosed table constructor: the reader finds the source, but it does not compile.
    reader.files["broken"] = "return {";
    LuaState s;
    // require passes the module name to the chunk as its vararg. The script therefore still sees
    // the dotted name, although the reader was asked for the one with a slash.
    s.DoString("local m = require 'ui.login'; assert(m.name == 'ui.login')", "t");
    EXPECT_EQ(reader.reads.back(), "ui/login");

    // Not found: the requiring script sees the standard failure naming the module.
    try {
        s.DoString("require 'no.such'", "t");
        FAIL();
    } catch (const LuaError& e) {
        EXPECT_NE(std::string(e.what()).find("module 'no.such' not found"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("no source 'no/such'"), std::string::npos) << e.what();
    }
    EXPECT_THROW(s.DoString("require 'broken'", "t"), LuaError);
}

TEST(LuaState, DoFileRunsReaderBytesAndReportsFailures) {
    FakeReader reader;
    reader.files["Main.lua"] = "x = 41 + 1; return x";
    reader.files["Bad.lua"] = "error('bad start')";
    LuaState s;
    EXPECT_EQ(s.DoFile<int>("Main.lua"), 42);
    EXPECT_EQ(lua_gettop(s.L()), 0);
    struct Case {
        const char* file;
        const char* expect;
    } cases[] = {{"Missing.lua", "cannot open Missing.lua"}, {"Bad.lua", "Bad.lua:1: bad start"}};
    // The Bad.lua case also pins the chunk name: error() puts "chunk:line:" before its message, so
    // the text holds "Bad.lua:1:" only when the file name is used as the chunk's name.
    for (const auto& c : cases) {
        try {
            s.DoFile(c.file);
            // ADD_FAILURE, unlike FAIL, does not return, so the next case still runs.
            ADD_FAILURE() << c.file;
        } catch (const LuaError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
        }
        EXPECT_EQ(lua_gettop(s.L()), 0);
    }
}

TEST(LuaState, CallByDottedName) {
    FakeReader reader;
    LogCapture log;
    LuaState s;
    s.DoString(
        "got = {}\n"
        "EVTM = { dispatch = function(k, p) got[#got + 1] = tostring(k) .. ':' .. tostring(p) end }\n"
        "function fail(msg) error(msg) end\n"
        "Deep = { A = setmetatable({}, { __index = function(t, k) return function() got.meta = k end end }) "
        "}\n"
        "Bad = setmetatable({}, { __index = function() error('index failed') end })\n"
        "NotFn = { x = 1 }\n",
        "setup");
    lua_pushnumber(s.L(), 7);  // the caller's own stack must survive every call
    EXPECT_TRUE(s.Call("EVTM.dispatch", 5, std::string("p")));
    EXPECT_TRUE(s.Call("EVTM.dispatch", std::string("5"), true));
    // Deep.A has no field viaIndex; its __index makes the function. This passes only when the
    // lookup honours metamethods.
    EXPECT_TRUE(s.Call("Deep.A.viaIndex"));
    // In turn: an unset global, an unset field, a value that is no function, a field of a number,
    // an empty segment and an empty name. They answer false and do not throw.
    for (const char* missing : {"Nope", "EVTM.nope", "NotFn.x", "NotFn.x.y", "EVTM..dispatch", ""})
        EXPECT_FALSE(s.Call(missing, 1)) << missing;
    // An error raised by __index during the lookup is told apart from a missing name: it throws.
    EXPECT_THROW(s.Call("Bad.thing"), LuaError);
    try {
        s.Call("fail", std::string("from lua"));
        FAIL();
    } catch (const LuaError& e) {
        EXPECT_NE(std::string(e.what()).find("from lua"), std::string::npos);
        EXPECT_NE(e.stackTrace().find("stack traceback"), std::string::npos);
    }
    // Only the 7 pushed above is left, after successes, false answers and exceptions alike.
    EXPECT_EQ(lua_gettop(s.L()), 1);
    EXPECT_TRUE(log.lines.empty());
    s.DoString("assert(got[1] == '5:p' and got[2] == '5:true' and got.meta == 'viaIndex')", "check");
    EXPECT_EQ(s.CallResult<std::string>("tostring", 12), "12");
}

// Call keeps the key strings of the names it has seen: the tables are still read afresh each time,
// names beyond the kept ones and names too long to keep reach the same functions.
TEST(LuaState, CallByDottedNameKeepsReadingTheTables) {
    FakeReader reader;
    LuaState s;
    s.DoString(
        "got = {}\n"
        "for i = 1, 40 do _G['N' .. i] = { f = function(v) got[#got + 1] = i .. ':' .. v end } end\n"
        "A = { B = { C = { D = { E = { F = { G = function(v) got[#got + 1] = 'deep:' .. v end } } } } } }\n",
        "setup");
    std::string expect;
    // The first round meets every name for the first time, the second repeats them. Round 0 adds
    // ",1:0" to ",40:0" and then ",deep:0" to the expected text.
    for (int round = 0; round < 2; ++round) {
        for (int i = 1; i <= 40; ++i) {
            EXPECT_TRUE(s.Call("N" + std::to_string(i) + ".f", round));
            expect += "," + std::to_string(i) + ":" + std::to_string(round);
        }
        EXPECT_TRUE(s.Call("A.B.C.D.E.F.G", round));
        expect += ",deep:" + std::to_string(round);
    }
    // A function remembered from the rounds would now append "1:9" where "new:9" is expected, and
    // N2.f would still be found.
    s.DoString("N1.f = function(v) got[#got + 1] = 'new:' .. v end; N2 = nil", "change");
    EXPECT_TRUE(s.Call("N1.f", 9));
    EXPECT_FALSE(s.Call("N2.f", 9));
    s.DoString("N2 = setmetatable({}, { __index = function() error('index failed') end })", "guard");
    EXPECT_THROW(s.Call("N2.f", 9), LuaError);
    expect += ",new:9";
    EXPECT_EQ(lua_gettop(s.L()), 0);
    // Each expected entry begins with a comma, so one is put before the joined list to match.
    s.DoString("assert(',' .. table.concat(got, ',') == '" + expect + "', table.concat(got, ','))", "check");
}

TEST(LuaState, GlobalsAndPrint) {
    FakeReader reader;
    LogCapture log;
    LuaState s;
    s.SetGlobal("MULTI_THREAD_LUA_GC", true);
    s.SetGlobal("BundleID", std::string("com.example"));
    EXPECT_TRUE(s.GlobalIsTrue("MULTI_THREAD_LUA_GC"));
    EXPECT_EQ(s.GetGlobal<std::string>("BundleID"), "com.example");
    s.DoString("IsBattleTest = 1", "t");
    EXPECT_FALSE(s.GlobalIsTrue("IsBattleTest"));  // only the boolean true counts
    EXPECT_FALSE(s.GlobalIsTrue("Unset"));
    s.DoString("print('a', 1, nil, true)", "t");
    // ASSERT, not EXPECT: the next check reads lines[0], which must exist.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], std::string(engine::LogTypeName(engine::LogType::Log)) + ":a\t1\tnil\ttrue");
}

TEST(LuaState, CollectionStepsRunFinalizerErrorsProtected) {
    FakeReader reader;
    LuaState s;
    // Lua 5.1 runs __gc for userdata but not for tables, hence newproxy. Clearing p leaves the
    // proxy unreachable.
    s.DoString(
        "local mt = { __gc = function() error('in finalizer') end }\n"
        "local p = newproxy(true); getmetatable(p).__gc = mt.__gc; p = nil",
        "t");
    bool failed = false;
    try {
        // The exception ends the loop as soon as the finalizer runs; the bound makes the test
        // fail, not hang, if it never does.
        for (int i = 0; i < 10000 && !failed; ++i) s.CollectStep();
    } catch (const LuaError& e) {
        failed = true;
        EXPECT_NE(std::string(e.what()).find("in finalizer"), std::string::npos);
    }
    EXPECT_TRUE(failed);
    s.Collect();  // the state is still usable
}

TEST(NativeModules, OpenInOrderAndRequireFindsThem) {
    FakeReader reader;
    LuaState s;
    // A value of the caller's own, to show that opening the modules leaves the stack as it was.
    lua_pushnumber(s.L(), 1);
    OpenNativeModules(s.L());
    EXPECT_EQ(lua_gettop(s.L()), 1);
    // The expected numbers: lpeg's match returns the position after the match, so one "a" gives 2,
    // and band(6, 3) is 110 and 011 in binary, which gives 010, or 2.
    s.DoString(
        "assert(require('cjson').encode({1, 2}) == '[1,2]')\n"
        "local safe = require('cjson.safe'); assert(safe.decode('{') == nil)\n"
        "assert(require('cjson') ~= safe)\n"
        "assert(require('lpeg').match(require('lpeg').P('a'), 'a') == 2)\n"
        "assert(require('socket.core').gettime() > 0)\n"
        "assert(require('bit').band(6, 3) == 2)\n"
        "assert(type(require('mmap').open) == 'function')\n"
        "for _, n in ipairs({'pb', 'pb.new', 'pb.io', 'pb.conv', 'pb.buffer', 'pb.slice', 'pb.unsafe'}) do\n"
        "  assert(require(n), n)\n"
        "end\n",
        "t");
    EXPECT_TRUE(reader.reads.empty());  // nothing came from a file
}

}  // namespace
}  // namespace binding
