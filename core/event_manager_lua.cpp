// Script wrappers of EventManager: keys are Lua numbers (int keys) or strings (text keys); handlers are
// Lua functions, and two handlers made from the same function are the same handler.
#include "core/event_manager_lua.h"

#include "binding/lua_ref.h"
#include "binding/lua_registrar.h"
#include "binding/lua_stack.h"
#include "core/event_manager.h"
#include "core/script_value.h"

namespace core {
namespace {

using binding::Check;
using binding::Push;

EventManager* Self(lua_State* L) {
    return Check<EventManager*>(L, 1);
}

// nil is the null handler.
EventHandler ReadHandler(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return EventHandler();
    auto fn = Check<binding::LuaFunction>(L, idx);
    const void* identity = lua_topointer(L, idx);
    return EventHandler([fn](const std::any& param) { fn.Call(ToScriptValue(param)); }, identity);
}

// Calls op with the key at argument 2 as int32 or text.
template <class Op>
void WithKey(lua_State* L, Op op) {
    if (lua_type(L, 2) == LUA_TNUMBER)
        op(Check<int32_t>(L, 2));
    else if (lua_type(L, 2) == LUA_TSTRING)
        op(Check<std::string_view>(L, 2));
    else
        binding::RaiseArgError(L, 2, "number or string");
}

int RegisterEvent(lua_State* L) {
    EventManager* self = Self(L);
    EventHandler h = ReadHandler(L, 3);
    WithKey(L, [&](auto key) { self->RegisterEvent(key, h); });
    return 0;
}
int UnregisterEvent(lua_State* L) {
    EventManager* self = Self(L);
    EventHandler h = ReadHandler(L, 3);
    WithKey(L, [&](auto key) { self->UnregisterEvent(key, h); });
    return 0;
}
int DispatchEvent(lua_State* L) {
    EventManager* self = Self(L);
    std::any param = FromScriptValue(Check<binding::Object>(L, 3));
    WithKey(L, [&](auto key) { self->DispatchEvent(key, param); });
    return 0;
}

}  // namespace

void RegisterEventManagerWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.BeginModule("LuaFramework");
    r.BeginClass<EventManager, Manager>("EventManager");
    r.Property<&EventManager::IsMainThread>("IsMainThread");
    r.RegFunction("RegisterEvent", RegisterEvent);
    r.RegFunction("UnregisterEvent", UnregisterEvent);
    r.RegFunction("DispatchEvent", DispatchEvent);
    r.Method<&EventManager::Clear>("Clear");
    r.EndClass();
    r.EndModule();
}

}  // namespace core
