// Script wrappers of GameManager.ChangeLuaState and LuaProc: argument checks, the call, the results.
#include "frame/lua_proc_lua.h"

#include <memory>

#include "binding/lua_registrar.h"
#include "binding/lua_stack.h"
#include "frame/game_manager.h"
#include "frame/lua_proc.h"

namespace frame {
namespace {

using binding::Push;

// The state's table: nil is refused too.
binding::LuaTable CheckTable(lua_State* L, int idx) {
    binding::LuaTable table = binding::Check<binding::LuaTable>(L, idx);
    if (!table) luaL_argerror(L, idx, "table expected");
    return table;
}

int ChangeLuaStateWrap(lua_State* L) {
    auto [self, table] = binding::CheckArgs<binding::Self<GameManager>, binding::Via<&CheckTable>>(L);
    Push(L, std::make_shared<engine::Coroutine>(ChangeLuaState(*self, std::move(table))));
    return 1;
}

}  // namespace

// Descriptions for the script API reference.
using Doc = binding::LuaApiMemberDoc;
const binding::LuaApiClassDoc kLuaProcDocs[] = {
    {"LuaFramework.GameManager",
     nullptr,
     {
         Doc::Method("ChangeLuaState", "(state: table) -> LuaFramework.Coroutine",
                     "Switches to a game state made of the table (see LuaProc), as ChangeState does."),
     }},
    {"LuaFramework.LuaProc",
     "A game state whose operations are the functions process, fixedUpdate, onBegin, onEnd and "
     "loadSceneName of a script's table, called with the table first; its type is the table's field "
     "\"__cname\". A missing function does nothing.",
     {{"LuaObject", "The table."}}},
};

void RegisterLuaProcWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.Docs(kLuaProcDocs);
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
