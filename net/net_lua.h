// Registers the networking classes for the scripts: TcpChannel and GZipDecompresser in the module
// Network, NetworkManager in LuaFramework.
#pragma once

#include <lua.hpp>

namespace net {

void RegisterNetWrappers(lua_State* L);

// One per class, called by RegisterNetWrappers.
void RegisterTcpChannelWrappers(lua_State* L);
void RegisterGZipDecompresserWrappers(lua_State* L);
void RegisterNetworkManagerWrappers(lua_State* L);

}  // namespace net
