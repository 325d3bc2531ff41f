// Script wrappers of NetworkManager (module LuaFramework): CreateChannel, Connect, Close, CloseAll, Tick.
#include "binding/lua_registrar.h"
#include "net/net_lua.h"
#include "net/network_manager.h"

namespace net {

// Descriptions for the script API reference.
const binding::LuaApiClassDoc kNetworkManagerDocs[] = {
    {"LuaFramework.NetworkManager",
     "The channel registry: it holds the channels made through it, finds them by tag, ticks each once a "
     "frame and closes them all, without callbacks, when it is destroyed. Two unset tags are equal; an "
     "unset tag and \"\" are not.",
     {
         {"CreateChannel",
          "The tag's channel when there is one (its host and port unchanged), else a new stopped one."},
         {"Connect",
          "The tag's channel starts connecting to host:port (its stored host and port stay); no channel, "
          "nothing."},
         {"Close", "Closes the tag's channel without callbacks and forgets it."},
         {"CloseAll", "Closes every channel without callbacks and forgets them."},
         {"Tick", "Ticks every channel once, channels made during the pass included."},
     }},
};

void RegisterNetworkManagerWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.Docs(kNetworkManagerDocs);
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
