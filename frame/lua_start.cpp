#include "frame/lua_start.h"

#include <stdexcept>

#include "core/app_facade.h"
#include "frame/lua_manager.h"
#include "frame/script_wrappers.h"
#include "platform/config.h"

namespace frame {
namespace {

LuaManager& Lua() {
    LuaManager* lua = core::AppFacade::Instance()->luaManager();
    if (!lua) throw std::runtime_error("no manager is registered as \"LuaManager\"");
    return *lua;
}

}  // namespace

void LuaStartCreate() {
    LuaManager& lua = Lua();
    lua.InitStart();
    RegisterScriptWrappers(lua.lua()->L());
    RegisterDelegateBridges();
}

void LuaStartRun(const std::string& startFunction) {
    LuaManager& lua = Lua();
    lua.InitStart1();
    binding::LuaState& state = *lua.lua();
    // The application's package name, from the platform services' configuration.
    state.SetGlobal("BundleID", platform::Config::packageName);
    state.DoFile("Main.lua");
    lua_State* L = state.L();
    binding::StackGuard guard(L);
    lua_getglobal(L, startFunction.c_str());
    if (!lua_isfunction(L, -1))
        throw std::runtime_error("the Lua start function \"" + startFunction + "\" is not a function");
    binding::PCall(L, 0, 0);
}

}  // namespace frame
