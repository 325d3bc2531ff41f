// Registers the script wrapper of GZipCompresser (in Network). The job record's class is registered
// with the job manager's wrappers.
#pragma once

#include <lua.hpp>

namespace net {

void RegisterGZipCompresserWrappers(lua_State* L);

}  // namespace net
