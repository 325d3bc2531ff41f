// Script wrappers of GameManager.ChangeLuaState and LuaProc: argument checks, the call, the results.
#include "frame/lua_proc_lua.h"

#include <memory>

#include "binding/lua_registrar.h"
#include "binding/lua_stack.h"
#include "frame/game_manager.h"
#include "frame/lua_proc.h"

namespace frame {
namespace {

using binding::Check;
using binding::Push;

int ChangeLuaStateWrap(lua_State* L) {
    GameManager* self = Check<GameManager*>(L, 1);
    binding::LuaTable table = Check<binding::LuaTable>(L, 2);
    if (!table) return luaL_argerror(L, 2, "table expected");
    Push(L, std::make_shared<engine::Coroutine>(ChangeLuaState(*self, std::move(table))));
    return 1;
}

}  // namespace

void RegisterLuaProcWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.BeginModule("LuaFramework");
    r.BeginClass<GameManager, core::Manager>("GameManager");
    r.RegFunction("ChangeLuaState", ChangeLuaStateWrap);
    r.EndClass();
    r.BeginClass<LuaProc, Proc>("LuaProc");
    r.Property<&LuaProc::LuaObject>("LuaObject");
    r.EndClass();
    r.EndModule();
}

}  // namespace frame
