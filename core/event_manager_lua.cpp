// Script wrappers of EventManager: keys are Lua numbers (int keys) or strings (text keys); handlers are
// Lua functions, and two handlers made from the same function are the same handler.
#include "core/event_manager_lua.h"

#include <variant>

#include "binding/lua_ref.h"
#include "binding/lua_registrar.h"
#include "binding/lua_stack.h"
#include "core/event_manager.h"
#include "core/script_value.h"

namespace core {
namespace {

using binding::Check;
using binding::CheckArgs;
using binding::Via;
using Self = binding::Self<EventManager>;

// nil is the null handler.
EventHandler ReadHandler(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return EventHandler();
    auto fn = Check<binding::LuaFunction>(L, idx);
    // Each call wraps the function in a new closure, and closures cannot be compared, so the
    // address of the Lua function object serves as the handler's identity. To unregister, a script
    // must pass the very function it registered; writing the same function expression again makes
    // another object.
    const void* identity = lua_topointer(L, idx);
    // The parameter becomes a script value at each call, not at registration; a kind ToScriptValue
    // does not know arrives as nil.
    return EventHandler([fn](const std::any& param) { fn.Call(ToScriptValue(param)); }, identity);
}

// A key: an int32 or a text.
using Key = std::variant<int32_t, std::string_view>;
Key CheckKey(lua_State* L, int idx) {
    // lua_type gives the actual type, without Lua's coercion between numbers and texts, so 7 and
    // "7" are different keys: the first must pass the int32 check, the second stays a text.
    if (lua_type(L, idx) == LUA_TNUMBER) return Check<int32_t>(L, idx);
    if (lua_type(L, idx) != LUA_TSTRING) binding::RaiseArgError(L, idx, "number or string");
    return Check<std::string_view>(L, idx);
}

int RegisterEvent(lua_State* L) {
    auto [self, key, h] = CheckArgs<Self, Via<&CheckKey>, Via<&ReadHandler>>(L);
    // visit makes the call with an int32 or a text, whichever the key holds. The captures are
    // written as initialisers because before C++20 a lambda cannot capture a structured binding by
    // its plain name.
    std::visit([self = self, &h = h](auto k) { self->RegisterEvent(k, h); }, key);
    return 0;
}
int UnregisterEvent(lua_State* L) {
    auto [self, key, h] = CheckArgs<Self, Via<&CheckKey>, Via<&ReadHandler>>(L);
    std::visit([self = self, &h = h](auto k) { self->UnregisterEvent(k, h); }, key);
    return 0;
}
int DispatchEvent(lua_State* L) {
    auto [self, key, value] = CheckArgs<Self, Via<&CheckKey>, binding::Object>(L);
    // nil becomes an empty std::any. Any other value stays a binding::Object, so a table sent by
    // one script reaches another script's handler as that same Object.
    const std::any param = FromScriptValue(value);
    std::visit([self = self, &param](auto k) { self->DispatchEvent(k, param); }, key);
    return 0;
}

}  // namespace

// Descriptions for the script API reference.
using Doc = binding::LuaApiMemberDoc;
const binding::LuaApiClassDoc kEventManagerDocs[] = {
    {"LuaFramework.EventManager",
     "The event bus: notifications by integer or text key, always delivered on the main thread. A handler "
     "is a function; the same function given twice is the same handler.",
     {
         {"IsMainThread", "Whether the caller runs on the main thread."},
         Doc::Method("RegisterEvent", "(key: integer|string, handler: function?)",
                     "Adds the handler for the key; it is called with the event's parameter."),
         Doc::Method("UnregisterEvent", "(key: integer|string, handler: function?)",
                     "Removes the handler's most recent registration for the key."),
         Doc::Method(
             "DispatchEvent", "(key: integer|string, param: any)",
             "Delivers the event to the key's handlers at once (queued to the main thread when called on "
             "another)."),
         {"Clear", "Forgets every handler of an integer key; text keys and queued events stay."},
     }},
};

void RegisterEventManagerWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.Docs(kEventManagerDocs);
    r.BeginModule("LuaFramework");
    r.BeginClass<EventManager, Manager>("EventManager");
    r.Property<&EventManager::IsMainThread>("IsMainThread");
    // These three need the wrappers above, since a key has two possible types and a handler needs
    // its identity; IsMainThread and Clear bind directly.
    r.RegFunction("RegisterEvent", RegisterEvent);
    r.RegFunction("UnregisterEvent", UnregisterEvent);
    r.RegFunction("DispatchEvent", DispatchEvent);
    r.Method<&EventManager::Clear>("Clear");
    r.EndClass();
    r.EndModule();
}

}  // namespace core
