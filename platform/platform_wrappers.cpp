/*
 * Gathers the separate registration functions of the platform services behind one call, so the
 * code that sets up a Lua state needs to know only this one.
 */
#include "platform/platform_wrappers.h"

#include "platform/android_taptic_manager_lua.h"
#include "platform/local_notification_service_lua.h"
#include "platform/platform_utils_sharp_lua.h"
#include "platform/push_message_manager_lua.h"
#include "platform/signin/sign_in_manager_lua.h"
#include "platform/track_manager_lua.h"

namespace platform {

// A new platform service becomes visible to scripts once its registration is added here.
void RegisterPlatformWrappers(lua_State* L) {
    RegisterPlatformUtilsSharpWrappers(L);
    RegisterSignInManagerWrappers(L);
    RegisterPushMessageManagerWrappers(L);
    RegisterLocalNotificationServiceWrappers(L);
    RegisterTrackManagerWrappers(L);
    RegisterAndroidTapticManagerWrappers(L);
}

}  // namespace platform
