// Script wrappers of TrackManager: TrackEvent(name, type, values or nil); a value that must be a number
// and is not one is a Lua error.
#include "platform/track_manager_lua.h"

#include <optional>
#include <string>

#include "binding/lua_registrar.h"
#include "binding/lua_stack.h"
#include "platform/text_map_lua.h"
#include "platform/track_manager.h"

namespace platform {
namespace {

int TrackEvent(lua_State* L) {
    auto [name, type, values] =
        binding::CheckArgs<std::optional<std::string>, int, binding::Via<&CheckTextMap>>(L);
    TrackManager::TrackEvent(name, type, values);
    return 0;
}

}  // namespace

void RegisterTrackManagerWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.BeginModule("");
    r.BeginStaticClass("TrackManager");
    r.RegFunction("TrackEvent", TrackEvent);
    r.EndClass();
    r.EndModule();
}

}  // namespace platform
