#include "platform/platform_wrappers.h"

#include "platform/platform_utils_sharp_lua.h"
#include "platform/signin/sign_in_manager_lua.h"

namespace platform {

void RegisterPlatformWrappers(lua_State* L) {
    RegisterPlatformUtilsSharpWrappers(L);
    RegisterSignInManagerWrappers(L);
}

}  // namespace platform
