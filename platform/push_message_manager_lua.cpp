// Script wrappers of PushMessageManager. A topic callback is called on the main thread, and only while
// the script's function is still valid.
#include "platform/push_message_manager_lua.h"

#include <string>

#include "binding/lua_ref.h"
#include "binding/lua_registrar.h"
#include "binding/lua_stack.h"
#include "platform/push_message_manager.h"

namespace platform {
namespace {

using binding::Check;
using binding::Push;

// Turns the script function at `idx` into a C++ callback. With no valid function it returns an
// empty std::function, which Subscribe and Unsubscribe accept as "no callback".
std::function<void(bool)> Callback(lua_State* L, int idx) {
    binding::LuaFunction fn = Check<binding::LuaFunction>(L, idx);
    if (!fn.valid()) return {};
    // The closure holds its own LuaFunction, since the local one is gone by the time the SDK
    // answers.
    return [fn](bool completed) {
        // Tested again because the answer comes later, and the function may have become invalid
        // since the check above.
        if (fn.valid()) fn.Call(completed);
    };
}

int Init(lua_State*) {
    // Returns to the script without waiting for the token; Token changes later, when the fetch
    // succeeds.
    PushMessageManager::Init();
    return 0;
}
int Destroy(lua_State*) {
    PushMessageManager::Destroy();
    return 0;
}
int Subscribe(lua_State* L) {
    // Via runs Callback on the second argument, so the topic and the finished callback arrive
    // together.
    auto [topic, callback] = binding::CheckArgs<std::string, binding::Via<&Callback>>(L);
    PushMessageManager::Subscribe(topic, std::move(callback));
    return 0;
}
int Unsubscribe(lua_State* L) {
    auto [topic, callback] = binding::CheckArgs<std::string, binding::Via<&Callback>>(L);
    PushMessageManager::Unsubscribe(topic, std::move(callback));
    return 0;
}
int GetToken(lua_State* L) {
    Push(L, PushMessageManager::Token());
    return 1;
}
int SetToken(lua_State* L) {
    // Changes only the value held here; a later successful fetch overwrites it.
    PushMessageManager::SetToken(Check<std::string>(L, 1));
    return 0;
}

}  // namespace

// Descriptions for the script API reference.
using Doc = binding::LuaApiMemberDoc;
// Descriptions only; a member becomes callable through its registration below, so both lists need
// the same change.
const binding::LuaApiClassDoc kPushMessageManagerDocs[] = {
    {"PushMessageManager",
     "Push messaging: set up, take down, topics, and the registration token of the last successful fetch "
     "(never logged).",
     {
         Doc::Function("Init", "()",
                       "Sets messaging up (its handlers and the permission request) and fetches the "
                       "token."),
         Doc::Function("Destroy", "()", "Removes the message handlers."),
         Doc::Function("Subscribe", "(topic: string, callback: function?)",
                       "Subscribes to the topic; callback(completed) is called on the main thread, "
                       "completed true when the SDK completed the call."),
         Doc::Function("Unsubscribe", "(topic: string, callback: function?)",
                       "Unsubscribes from the topic; the callback as for Subscribe."),
         Doc::ClassValue("Token", "string", "The registration token; \"\" until one has been fetched."),
     }},
};

void RegisterPushMessageManagerWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.Docs(kPushMessageManagerDocs);
    r.BeginModule("");
    // Registered as a static class, without a C++ type, because PushMessageManager has only static
    // members and scripts never hold an instance.
    r.BeginStaticClass("PushMessageManager");
    r.RegFunction("Init", Init);
    r.RegFunction("Destroy", Destroy);
    r.RegFunction("Subscribe", Subscribe);
    r.RegFunction("Unsubscribe", Unsubscribe);
    // Reads and assignments of Token go through the two wrappers, and so through the lock that
    // guards the token.
    r.RegStaticVar("Token", GetToken, SetToken);
    r.EndClass();
    r.EndModule();
}

}  // namespace platform
