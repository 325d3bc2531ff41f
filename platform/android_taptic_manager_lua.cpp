/*
 * Publishes AndroidTapticManager to Lua as a global class, with its descriptions handed to the
 * registrar before the class is opened.
 */
#include "platform/android_taptic_manager_lua.h"

#include "binding/lua_registrar.h"
#include "platform/android_taptic_manager.h"

namespace platform {

// Descriptions for the script API reference.
const binding::LuaApiClassDoc kAndroidTapticManagerDocs[] = {
    {"AndroidTapticManager",
     "One haptic pulse through the Android player view.",
     {
         {"New", "An instance (its function is class-wide)."},
         {"HapticFeedback",
          "Gives one pulse; true when Android performed it. A Java failure is a Lua error."},
     }},
};

void RegisterAndroidTapticManagerWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.Docs(kAndroidTapticManagerDocs);
    // The empty module name leaves the class among the globals.
    r.BeginModule("");
    r.BeginClass<AndroidTapticManager>("AndroidTapticManager");
    r.Constructor<AndroidTapticManager>("New");
    // HapticFeedback is static, so it is bound without an instance; its bool result becomes the
    // script's return value.
    r.Function<&AndroidTapticManager::HapticFeedback>("HapticFeedback");
    r.EndClass();
    r.EndModule();
}

}  // namespace platform
