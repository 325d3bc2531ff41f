#include "frame/lua_proc.h"

#include <gtest/gtest.h>

#include "frame/game_manager.h"
#include "frame/proc_init.h"
#include "frame/script_wrappers.h"
#include "frame/test/lua_host_fixture.h"

namespace frame {
namespace {

class LuaStateTest : public testing::LuaHostTest {
  protected:
    void SetUp() override {
        LuaHostTest::SetUp();
        core::AppFacade::Instance()->AddManager<GameManager>(core::ManagerName::Game);
        game = core::AppFacade::Instance()->gameManager();
        game->ctrl().SetSceneLoader([this](const std::string& path) { scenes.push_back(path); });
    }
    binding::LuaTable Table(const char* global) {
        lua_getglobal(lua->lua()->L(), global);
        auto t = binding::LuaTable::FromStack(lua->lua()->L(), -1);
        lua_pop(lua->lua()->L(), 1);
        return t;
    }
    std::string Trace() { return lua->lua()->GetGlobal<std::string>("trace").value_or("?"); }
    GameManager* game = nullptr;
    std::vector<std::string> scenes;
};

const char* kStates =
    "trace = ''\n"
    "local function rec(name) return function(self, args)\n"
    "  assert(self == getmetatable(self) or type(self) == 'table')\n"
    "  trace = trace .. name .. (args.Length == 0 and '' or '?') .. ';' end end\n"
    "A = { __cname = 'StateA', onBegin = rec('A.begin'), process = rec('A.process'), onEnd = rec('A.end'),\n"
    "      loadSceneName = function(self) return 'scenes/a' end }\n"
    "B = { __cname = 'StateB', onBegin = rec('B.begin'), fixedUpdate = 5, loadSceneName = 'ignored' }\n";

TEST_F(LuaStateTest, LuaTablesAsGameStates) {
    lua->InitStart();
    lua->lua()->DoString(kStates, "t");
    ChangeLuaState(*game, Table("A"));
    EXPECT_EQ(game->CurrentStateName(), "");
    EXPECT_EQ(scenes, (std::vector<std::string>{"scenes/a"}));
    Frame();
    Frame();
    EXPECT_EQ(game->CurrentStateName(), "StateA");
    EXPECT_EQ(Trace(), "A.begin;");
    Frame();
    EXPECT_EQ(Trace(), "A.begin;A.process;");

    auto* a = dynamic_cast<LuaProc*>(game->CurrentState());
    ASSERT_NE(a, nullptr);
    ChangeLuaState(*game, Table("B"));  // a text loadSceneName loads no scene
    EXPECT_EQ(scenes.size(), 1u);
    EXPECT_EQ(Trace(), "A.begin;A.process;A.end;");
    Frame();
    Frame();
    EXPECT_EQ(game->CurrentStateName(), "StateB");
    EXPECT_EQ(Trace(), "A.begin;A.process;A.end;B.begin;");
    Frame();  // B.process is missing and B.fixedUpdate no function: skipped
    EXPECT_EQ(Trace(), "A.begin;A.process;A.end;B.begin;");
}

TEST_F(LuaStateTest, ScriptsSwitchToTheirOwnStates) {
    lua->InitStart();
    RegisterScriptWrappers(lua->lua()->L());
    lua->lua()->DoString(kStates, "t");
    lua->lua()->SetGlobal("gm", game);
    lua->lua()->DoString("co = gm:ChangeLuaState(B); assert(not pcall(gm.ChangeLuaState, gm, 5))", "t");
    Frame();
    Frame();
    EXPECT_EQ(game->CurrentStateName(), "StateB");
    lua->lua()->DoString("assert(gm.CurrentState.LuaObject == B)", "t");
}

TEST_F(LuaStateTest, AnEndedLuaProcTouchesNothing) {
    lua->InitStart();
    lua->lua()->DoString(kStates, "t");
    LuaProc proc(Table("A"));
    EXPECT_EQ(proc.type(), "StateA");
    EXPECT_EQ(proc.loadSceneName(), "scenes/a");
    proc.onEnd();
    lua->lua()->DoString("trace = ''", "t");
    proc.onBegin();
    proc.process();
    proc.onEnd();
    EXPECT_EQ(proc.loadSceneName(), std::nullopt);
    EXPECT_EQ(proc.type(), "");
    EXPECT_EQ(Trace(), "");
    EXPECT_FALSE(proc.LuaObject());
}

// The start-up state drives the collection thread.
using ProcInitThreaded = LuaStateTest;

TEST_F(ProcInitThreaded, BeginStartsTheStateRunsMainLuaAndMain) {
    PackageScript("lua64/main.lua",
                  "assert(MULTI_THREAD_LUA_GC and BundleID == 'com.marvoset.game.tovaska')\n"
                  "function Main() started = coroutine.start ~= nil end");
    game->ChangeState(std::make_shared<ProcInit>());
    Frame();
    Frame();
    EXPECT_EQ(game->CurrentStateName(), "ProcInit");
    ASSERT_TRUE(lua->HasLuaState());
    EXPECT_TRUE(lua->lua()->GlobalIsTrue("started"));
    EXPECT_TRUE(lua->collectionThreadAlive());
    EXPECT_NE(lua->loop(), nullptr);
    EXPECT_TRUE(Messages(engine::LogType::Exception).empty());
    EXPECT_TRUE(Messages(engine::LogType::Error).empty());
}

TEST_F(ProcInitThreaded, AMissingStartFunctionEndsBeginWithAnError) {
    PackageScript("lua64/main.lua", "x = 1");
    game->ChangeState(std::make_shared<ProcInit>());
    Frame();
    Frame();
    EXPECT_EQ(game->CurrentStateName(), "ProcInit");
    std::string errors;
    for (auto& m : Messages(engine::LogType::Exception)) errors += m;
    for (auto& m : Messages(engine::LogType::Error)) errors += m;
    EXPECT_NE(errors.find("Main"), std::string::npos) << errors;
}

}  // namespace
}  // namespace frame
