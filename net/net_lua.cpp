/*
 * Registers the four networking wrapper sets with one Lua state, one after the other.
 */
#include "net/net_lua.h"

#include "net/gzip_compresser_lua.h"

namespace net {

void RegisterNetWrappers(lua_State* L) {
    RegisterTcpChannelWrappers(L);
    RegisterGZipDecompresserWrappers(L);
    RegisterGZipCompresserWrappers(L);
    RegisterNetworkManagerWrappers(L);
}

}  // namespace net
