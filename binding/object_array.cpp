/*
 * Gives scripts read access to a host-side array of script values: a length and an index operator
 * counted from 0, both registered with no setter.
 */
#include "binding/object_array.h"

#include "binding/lua_registrar.h"

namespace binding {
namespace {

int Length(lua_State* L) {
    Push(L, CheckSelf<ObjectArray>(L)->items.size());
    return 1;
}

int Item(lua_State* L) {
    auto [a, i] = CheckArgs<Self<ObjectArray>, lua_Number>(L);
    // The range is tested on the Lua number before the cast, so a negative index or NaN fails it
    // and reads as nil. A fraction is cut off: 1.7 reads item 1.
    if (i >= 0 && i < static_cast<lua_Number>(a->items.size()))
        Push(L, a->items[static_cast<size_t>(i)]);
    else
        lua_pushnil(L);
    return 1;
}

}  // namespace

// Descriptions for the script API reference.
const LuaApiClassDoc kObjectArrayDocs[] = {
    {"ObjectArray",
     "An array of script values handed over as one object (a Lua game state's operations get an empty one "
     "after their table).",
     {
         LuaApiMemberDoc::Property("Length", "integer", "The number of values."),
         LuaApiMemberDoc::Indexer(
             "(index: integer) -> any",
             "The value at index, counted from 0; nil for an index outside 0 to Length - 1."),
     }},
};

void RegisterObjectArray(lua_State* L) {
    Registrar r(L);
    r.Docs(kObjectArrayDocs);
    r.BeginClass<ObjectArray>("ObjectArray");
    r.RegVar("Length", Length, nullptr);
    r.RegThis(Item, nullptr);
    r.EndClass();
}

}  // namespace binding
