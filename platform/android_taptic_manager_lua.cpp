#include "platform/android_taptic_manager_lua.h"

#include "binding/lua_registrar.h"
#include "platform/android_taptic_manager.h"

namespace platform {

void RegisterAndroidTapticManagerWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.BeginModule("");
    r.BeginClass<AndroidTapticManager>("AndroidTapticManager");
    r.Constructor<AndroidTapticManager>("New");
    r.Function<&AndroidTapticManager::HapticFeedback>("HapticFeedback");
    r.EndClass();
    r.EndModule();
}

}  // namespace platform
