/*
 * Runs Lua chunks against the wrapped application registry and checks the outcome from both sides.
 * The fixture adds a game manager, registers the wrappers in a fresh Lua state and keeps that
 * state for the whole test, so globals set by one chunk are there for the next. Frames run between
 * chunks carry a state switch forward. The second test pins the full text of the argument errors.
 */
#include <gtest/gtest.h>

#include "binding/lua_error.h"
#include "binding/lua_state.h"
#include "core/app_const.h"
#include "core/app_facade_lua.h"
#include "frame/game_manager.h"
#include "frame/game_manager_lua.h"
#include "frame/test/frame_fixture.h"

namespace {

class RegistryLuaTest : public frametest::FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        core::AppFacade::Instance()->AddManager<frame::GameManager>(core::ManagerName::Game);
        // An empty loader lets a state switch go through without a scene to load.
        core::AppFacade::Instance()->gameManager()->ctrl().SetSceneLoader([](const std::string&) {});
        core::RegisterAppFacadeWrappers(lua.L());
        frame::RegisterGameManagerWrappers(lua.L());
    }
    // The scripts write to static fields, so these two are put back for the tests that follow.
    void TearDown() override {
        core::AppConst::configUrl = "";
        core::VersionInfo::onlinePatchVer = 0;
        FrameTest::TearDown();
    }
    binding::LuaState lua;
};

TEST_F(RegistryLuaTest, ScriptsReachTheRegistryAndSwitchStates) {
    // switch has to be a global, because the chunk run after the frames reads it again. It must
    // not be done yet here, since no frame has run since ChangeState.
    lua.DoString(
        "local F = LuaFramework\n"
        "local app = F.AppFacade.Instance\n"
        "assert(app == F.AppFacade.Instance)\n"
        "local gm = app.gameManager\n"
        "assert(gm ~= nil and gm == app:GetManagerByName('GameManager'))\n"
        "assert(app.luaManager == nil and app:GetManagerByName('nothing') == nil)\n"
        "assert(app.AppGameManager ~= nil)\n"
        "assert(gm.CurrentStateName == '' and gm.CurrentState == nil)\n"
        "switch = gm:ChangeState(F.ProcInit.New())\n"
        "assert(not switch.isDone)\n"
        "F.AppFacade.isShuttingDown = true\n"
        "F.AppConst.configUrl = 'http://configs'\n"
        "F.VersionInfo.onlinePatchVer = 7\n"
        "assert(F.VersionInfo.cppVersion == 27 and F.VersionInfo.urlConfigStr == nil)\n"
        "assert(F.AppConst.channelName == 'Oversea' and F.AppConst.ExtName == '.orvex3d')\n"
        "assert(F.AppConst.ConfigPath == '/sea/lua/Configs' and not F.AppConst.DebugMode)\n",
        "registry");
    EXPECT_TRUE(core::AppFacade::isShuttingDown);
    EXPECT_EQ(core::AppConst::configUrl, "http://configs");
    EXPECT_EQ(core::VersionInfo::onlinePatchVer, 7);
    Frame();
    Frame();
    lua.DoString(
        "local gm = LuaFramework.AppFacade.Instance.gameManager\n"
        "assert(switch.isDone)\n"
        "assert(gm.CurrentStateName == 'ProcInit' and gm.CurrentState.type == 'ProcInit')\n"
        "assert(gm.CurrentState:loadSceneName() == nil)\n",
        "after");
    // nil is refused with an error, and the check below shows that the refused call leaves the
    // current state as it was.
    EXPECT_THROW(lua.DoString("LuaFramework.AppFacade.Instance.gameManager:ChangeState(nil)", "none"),
                 binding::LuaError);
    EXPECT_EQ(core::AppFacade::Instance()->gameManager()->CurrentStateName(), "ProcInit");
    lua.DoString(
        "local app = LuaFramework.AppFacade.Instance; app:RemoveManager('GameManager')\n"
        "assert(app.gameManager == nil)",
        "remove");
}

// The messages a script gets for wrong arguments and a wrong object, as the scripts have always seen
// them. Setters run from the class's __newindex, so their messages carry no line.
TEST_F(RegistryLuaTest, WrongArgumentsGiveTheArgumentErrors) {
    struct Case {
        const char* call;
        const char* message;
    };
    // A colon call passes the object as a hidden first argument that Lua leaves out of its count,
    // so the table in app:RemoveManager({}) is argument 1. With a dot the first value written
    // takes the object's place: in app.RemoveManager(1, 'x') the 1 is checked as the facade.
    const Case cases[] = {
        {"app.StartUp(gm)",
         "s:1: bad argument #1 to 'StartUp' (LuaFramework.AppFacade expected, got "
         "LuaFramework.GameManager)"},
        {"app:RemoveManager({})", "s:1: bad argument #1 to 'RemoveManager' (string expected, got table)"},
        {"app.RemoveManager(1, 'x')",
         "s:1: bad argument #1 to 'RemoveManager' (LuaFramework.Facade expected, "
         "got number)"},
        {"F.AppFacade.isShuttingDown = 1", "bad argument #1 to '?' (boolean expected, got number)"},
        {"F.AppConst.configUrl = {}", "bad argument #1 to '?' (string expected, got table)"},
        {"F.VersionInfo.resVersion = 'x'", "bad argument #1 to '?' (number expected, got string)"},
        {"F.VersionInfo.urlConfigStr = {}", "bad argument #1 to '?' (string expected, got table)"},
        {"F.ProcInit.New().process(gm)",
         "s:1: bad argument #1 to 'process' (LuaFramework.Proc expected, got "
         "LuaFramework.GameManager)"},
        {"gm:ChangeState(5)",
         "s:1: bad argument #1 to 'ChangeState' (LuaFramework.Proc expected, got number)"},
    };
    // The "=" makes Lua use the rest of the chunk name as it stands, which gives the "s:1:"
    // prefix. The globals set here are shared by the rows.
    lua.DoString("F = LuaFramework app = F.AppFacade.Instance gm = app.gameManager", "=s");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // A call that succeeds stores 'none', so it fails the comparison instead of leaving the
        // message of the row before.
        lua.DoString(
            std::string("local ok, e = pcall(function() ") + c.call + " end) message = ok and 'none' or e",
            "=s");
        EXPECT_EQ(lua.GetGlobal<std::string>("message").value_or("?"), c.message);
    }
}

}  // namespace
