// Script wrappers of NetworkManager (module LuaFramework): CreateChannel, Connect, Close, CloseAll, Tick.
#include "binding/lua_registrar.h"
#include "net/net_lua.h"
#include "net/network_manager.h"

namespace net {

void RegisterNetworkManagerWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.BeginModule("LuaFramework");
    r.BeginClass<NetworkManager, core::Manager>("NetworkManager");
    // A missing tag stays unset; two unset tags are equal, an unset tag and "" are not.
    r.Method<&NetworkManager::CreateChannel>("CreateChannel");
    r.Method<&NetworkManager::Connect>("Connect");
    r.Method<&NetworkManager::Close>("Close");
    r.Method<&NetworkManager::CloseAll>("CloseAll");
    r.Method<&NetworkManager::Tick>("Tick");
    r.EndClass();
    r.EndModule();
}

}  // namespace net
