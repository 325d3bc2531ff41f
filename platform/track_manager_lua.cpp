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

// Descriptions for the script API reference.
using Doc = binding::LuaApiMemberDoc;
const binding::LuaApiClassDoc kTrackManagerDocs[] = {
    {"TrackManager",
     "The scripts' one analytics call, fanned out by type.",
     {
         Doc::Function("TrackEvent", "(name: string?, type: integer, values: table?)",
                       "Sends the event with the values (a text-to-text table) to the attribution SDK "
                       "(type 1), the analytics SDK (2) or the social SDK's app events (3); any other "
                       "type sends nothing. Numbers are read in the \"en-US\" form; a value that must be "
                       "a number and is not one is an error."),
     }},
};

void RegisterTrackManagerWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.Docs(kTrackManagerDocs);
    r.BeginModule("");
    r.BeginStaticClass("TrackManager");
    r.RegFunction("TrackEvent", TrackEvent);
    r.EndClass();
    r.EndModule();
}

}  // namespace platform
