// Script wrappers of NetworkManager (module LuaFramework): CreateChannel, Connect, Close, CloseAll, Tick.
#include <string>

#include "binding/lua_registrar.h"
#include "binding/lua_stack.h"
#include "net/net_lua.h"
#include "net/network_manager.h"

namespace net {
namespace {

using binding::Check;
using binding::Push;

NetworkManager* Self(lua_State* L) {
    return Check<NetworkManager*>(L, 1);
}

// A missing tag stays unset; two unset tags are equal, an unset tag and "" are not.
std::optional<std::string> CheckTag(lua_State* L, int idx) {
    return Check<std::optional<std::string>>(L, idx);
}

int CreateChannel(lua_State* L) {
    NetworkManager* self = Self(L);
    Push(L, self->CreateChannel(Check<std::string>(L, 2), Check<std::int32_t>(L, 3), CheckTag(L, 4)));
    return 1;
}
int Connect(lua_State* L) {
    NetworkManager* self = Self(L);
    self->Connect(Check<std::string>(L, 2), Check<std::int32_t>(L, 3), CheckTag(L, 4));
    return 0;
}
int Close(lua_State* L) {
    NetworkManager* self = Self(L);
    self->Close(CheckTag(L, 2));
    return 0;
}
int CloseAll(lua_State* L) {
    Self(L)->CloseAll();
    return 0;
}
int Tick(lua_State* L) {
    Self(L)->Tick();
    return 0;
}

}  // namespace

void RegisterNetworkManagerWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.BeginModule("LuaFramework");
    r.BeginClass<NetworkManager, core::Manager>("NetworkManager");
    r.RegFunction("CreateChannel", CreateChannel);
    r.RegFunction("Connect", Connect);
    r.RegFunction("Close", Close);
    r.RegFunction("CloseAll", CloseAll);
    r.RegFunction("Tick", Tick);
    r.EndClass();
    r.EndModule();
}

}  // namespace net
