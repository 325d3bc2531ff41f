// A running engine with the application's event and job managers, and a Lua state whose EVTM.dispatch
// receives the bus's events (as the Lua host installs it) and that knows the resource wrappers under
// test. The script global isMain() tells whether it runs on the test's (the main) thread.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "binding/lua_registrar.h"
#include "binding/lua_state.h"
#include "core/app_facade.h"
#include "core/event_manager.h"
#include "core/manager_name.h"
#include "core/script_value.h"
#include "core/thread_manager.h"
#include "core/thread_manager_lua.h"
#include "engine/game_object.h"
#include "engine/test/engine_fixture.h"
#include "resources/download_handler_file_range_lua.h"
#include "resources/lua_unzip_helper_lua.h"
#include "resources/res_events.h"
#include "resources/test/test_folder.h"

namespace res::testing {

class ScriptBusTest : public enginetest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        core::Facade::ResetRegistry();
        engine::GameObject::Create("GameManager");
        auto& facade = *core::AppFacade::Instance();
        facade.AddManager<core::EventManager>(core::ManagerName::Event);
        facade.AddManager<core::ThreadManager>(core::ManagerName::Thread);
        facade.eventManager()->SetScriptDispatcher(
            [this](const core::EventManager::EventKey& key, const std::any& param) {
                lua.Call("EVTM.dispatch", std::get<std::string_view>(key), core::ToScriptValue(param));
            });
        {
            binding::Registrar r(lua.L());  // the managers' base class, as the frame's wrappers register it
            r.BeginModule("LuaFramework");
            r.BeginClass<core::Manager>("Manager");
            r.EndClass();
            r.EndModule();
        }
        core::RegisterThreadManagerWrappers(lua.L());
        RegisterLuaUnzipHelperWrappers(lua.L());
        RegisterDownloadHandlerFileRangeWrappers(lua.L());
        static std::thread::id main;
        main = std::this_thread::get_id();
        lua_pushcfunction(lua.L(), [](lua_State* L) {
            lua_pushboolean(L, std::this_thread::get_id() == main);
            return 1;
        });
        lua_setglobal(lua.L(), "isMain");
        lua.SetGlobal("folder", folder.path());
        lua.DoString("events = {} EVTM = { dispatch = function(k, p) events[#events + 1] = {k, p} end }",
                     "bus");
    }
    void TearDown() override {
        EngineTest::TearDown();  // the job manager stops its jobs as the engine ends
        core::Facade::ResetRegistry();
    }

    // Runs frames (waiting a little between them) until the script's condition holds; false when it
    // does not within the bound.
    bool FramesUntil(const char* condition, void (*between)() = nullptr) {
        lua.DoString(std::string("function cond() return ") + condition + " end", "cond");
        for (int i = 0; i < 2000; ++i) {
            Frame();
            if (lua.CallResult<bool>("cond").value_or(false)) return true;
            if (between)
                between();
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    TestFolder folder;
    binding::LuaState lua;
};

}  // namespace res::testing
