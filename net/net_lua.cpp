#include "net/net_lua.h"

namespace net {

void RegisterNetWrappers(lua_State* L) {
    RegisterTcpChannelWrappers(L);
    RegisterGZipDecompresserWrappers(L);
    RegisterNetworkManagerWrappers(L);
}

}  // namespace net
