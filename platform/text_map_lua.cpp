/*
 * Walks a Lua table with lua_next and copies its members into a text map, giving up on the whole
 * table at the first member that is neither text nor number.
 */
#include "platform/text_map_lua.h"

#include <string>

#include "binding/lua_stack.h"

namespace platform {
namespace {

// A copy is converted, so a number key keeps its type for lua_next.
std::optional<std::string> MemberText(lua_State* L, int idx) {
    const int type = lua_type(L, idx);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) return std::nullopt;
    lua_pushvalue(L, idx);
    std::size_t len = 0;
    const char* s = lua_tolstring(L, -1, &len);
    // Passing the length keeps zero bytes inside a Lua string.
    std::string text(s, len);
    lua_pop(L, 1);
    return text;
}

}  // namespace

std::optional<engine::TextMap> CheckTextMap(lua_State* L, int idx) {
    // A relative index would point elsewhere once the key and value are pushed.
    idx = binding::AbsIndex(L, idx);
    if (lua_isnoneornil(L, idx)) return std::nullopt;
    if (!lua_istable(L, idx)) binding::RaiseArgError(L, idx, "text-to-text table");
    engine::TextMap map;
    lua_pushnil(L);
    while (lua_next(L, idx) != 0) {
        auto key = MemberText(L, -2);
        auto value = MemberText(L, -1);
        if (!key || !value) {
            lua_pop(L, 2);
            binding::RaiseArgError(L, idx, "text-to-text table");
        }
        map.emplace_back(std::move(*key), std::move(*value));
        // The key stays on the stack, since lua_next needs it to find the next member.
        lua_pop(L, 1);
    }
    return map;
}

}  // namespace platform
