#include "frame/lua_manager.h"

#include <gtest/gtest.h>

#include <thread>

#include "binding/frame_beats.h"
#include "core/event_manager.h"
#include "engine/application.h"
#include "engine/render_hooks.h"
#include "frame/test/lua_host_fixture.h"

namespace frame {
namespace {

// Most of these run the collection thread.
using LuaHostThreaded = testing::LuaHostTest;

int BeatsOn(engine::GameObject* object) {
    int n = 0;
    for (auto* c : object->Components())
        if (dynamic_cast<binding::FrameBeats*>(c)) ++n;
    return n;
}

TEST(LuaSemaphoreThreaded, CountsNeverPassTheMaximum) {
    LuaSemaphore s(0, 1);
    EXPECT_TRUE(s.Release());
    EXPECT_FALSE(s.Release());  // at the maximum: skipped
    EXPECT_EQ(s.count(), 1);
    s.Wait();
    EXPECT_EQ(s.count(), 0);
    std::thread waiter([&] { s.Wait(); });
    s.Release();
    waiter.join();
    EXPECT_EQ(s.count(), 0);
}

TEST_F(LuaHostThreaded, InitStartOpensModulesWithAnEmptyStack) {
    lua->InitStart();
    ASSERT_TRUE(lua->HasLuaState());
    EXPECT_EQ(lua_gettop(lua->lua()->L()), 0);
    EXPECT_TRUE(lua->lua()->GlobalIsTrue("MULTI_THREAD_LUA_GC"));
    lua->lua()->DoString(
        "assert(require('cjson').encode({a = 1}) == '{\"a\":1}')\n"
        "assert(require('cjson.safe').decode('[') == nil)\n"
        "assert(require('lpeg').version())\n"
        "assert(require('socket.core'))\n",
        "t");
}

TEST_F(LuaHostThreaded, EachRenderedFrameTakesOneStepFinishedAtFrameEnd) {
    lua->InitStart();
    lua->InitStart1();
    EXPECT_TRUE(lua->collectionThreadAlive());
    // A frame-end hook after the host's sees the frame's step already taken.
    std::vector<std::uint64_t> atFrameEnd;
    engine::RenderHooks::AddFrameEnd([&] { atFrameEnd.push_back(lua->collectionSteps()); });
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(atFrameEnd, (std::vector<std::uint64_t>{1, 2, 3, 4, 5}));
    engine::Application::SetRenderFrameInterval(2);  // frames that are not rendered take no step
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(lua->collectionSteps(), 7u);
}

TEST_F(LuaHostThreaded, AFinalizerErrorEndsTheThreadAndTheMainThreadStepsOn) {
    lua->InitStart();
    lua->InitStart1();
    lua->lua()->DoString("local p = newproxy(true); getmetatable(p).__gc = function() error('gc boom') end",
                         "t");
    for (int i = 0; i < 5000 && lua->collectionThreadAlive(); ++i) Frame();
    ASSERT_FALSE(lua->collectionThreadAlive());
    bool logged = false;
    for (auto& m : Messages(engine::LogType::Error)) logged |= m.find("gc boom") != std::string::npos;
    EXPECT_TRUE(logged);
    std::uint64_t before = lua->collectionSteps();
    for (int i = 0; i < 3; ++i) Frame();  // no hang, and a step per frame on the main thread
    EXPECT_EQ(lua->collectionSteps(), before + 3);
}

TEST_F(LuaHostThreaded, DestroyAndRestartLeaveOneOfEverything) {
    lua->DestroyLua();  // never started
    lua->DestroyLua();
    EXPECT_FALSE(lua->HasLuaState());

    for (int round = 0; round < 2; ++round) {
        lua->InitStart();
        lua->InitStart1();
        Frame();  // deferred destroys of the previous round's beats happen here
        EXPECT_EQ(BeatsOn(lua->gameObject()), 1);
        std::uint64_t steps = lua->collectionSteps();
        Frame();
        EXPECT_EQ(lua->collectionSteps(), steps + 1) << "one hook pair and one thread";
        lua->DestroyLua();
        lua->DestroyLua();
        EXPECT_FALSE(lua->HasLuaState());
        EXPECT_FALSE(lua->collectionThreadAlive());
        Frame();  // the hooks are gone: nothing touches the missing state
    }
    const auto& paths = lua->loader()->searchPaths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "Lua64/?.lua"), 1);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "Lua64/binding/?.lua"), 1);
    EXPECT_EQ(paths.end() - std::find(paths.begin(), paths.end(), "Lua64/?.lua"), 2) << "client entries last";

    // A start while a state exists shuts the old one down first.
    lua->InitStart();
    lua->InitStart1();
    binding::LuaState* first = lua->lua();
    lua->InitStart();
    EXPECT_NE(lua->lua(), nullptr);
    (void)first;
    lua->InitStart1();
    Frame();
    EXPECT_EQ(BeatsOn(lua->gameObject()), 1);
}

TEST_F(LuaHostThreaded, StartScriptAndWaitingCoroutinesAndDoFile) {
    PackageScript("lua64/main.lua", "value = 41 return value + 1");
    lua->InitStart();
    lua->InitStart1();
    EXPECT_EQ(lua->DoFile<int>("Main.lua"), 42);
    lua->lua()->DoString("co = coroutine.start(function() coroutine.step(1); done = true end)", "t");
    Frame();
    EXPECT_TRUE(lua->lua()->GlobalIsTrue("done"));
    lua->LuaGC();
    EXPECT_THROW(lua->DoFile<int>("Missing.lua"), binding::LuaError);
}

TEST_F(LuaHostThreaded, EventsReachEvtmDispatchWhileTheStateExists) {
    core::AppFacade::Instance()->AddManager<core::EventManager>(core::ManagerName::Event);
    auto* events = core::AppFacade::Instance()->eventManager();
    ASSERT_NE(events, nullptr);
    events->DispatchEvent(5, 1);  // no state yet: host handlers only, no error
    lua->InitStart();
    lua->lua()->DoString(
        "got = {} EVTM = { dispatch = function(k, p) got[#got + 1] = type(k) .. ':' .. tostring(p) end }",
        "t");
    events->DispatchEvent(5, std::string("p"));
    events->DispatchEvent("5", std::any());
    events->DispatchEvent(6, true);
    lua->lua()->DoString(
        "assert(got[1] == 'number:p' and got[2] == 'string:nil' and got[3] == 'number:true', "
        "table.concat(got, ','))",
        "t");
    lua->DestroyLua();
    EXPECT_NO_THROW(events->DispatchEvent(5, 1));
}

}  // namespace
}  // namespace frame
