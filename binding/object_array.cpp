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
    if (i >= 0 && i < static_cast<lua_Number>(a->items.size()))
        Push(L, a->items[static_cast<size_t>(i)]);
    else
        lua_pushnil(L);
    return 1;
}

}  // namespace

void RegisterObjectArray(lua_State* L) {
    Registrar r(L);
    r.BeginClass<ObjectArray>("ObjectArray");
    r.RegVar("Length", Length, nullptr);
    r.RegThis(Item, nullptr);
    r.EndClass();
}

}  // namespace binding
