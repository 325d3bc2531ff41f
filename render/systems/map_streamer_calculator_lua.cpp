// Script wrappers of MapStreamerCalculator and of the bool array it answers with.
#include "binding/lua_bind.h"
#include "binding/lua_registrar.h"
#include "engine/graphics/camera.h"
#include "render/render_wrappers.h"
#include "render/systems/map_streamer_calculator.h"

namespace render {
namespace {

int Length(lua_State* L) {
    binding::Push(L, binding::CheckSelf<BoolArray>(L)->Length());
    return 1;
}

// arr[i] for 0 <= i < Length; other keys read as nil.
int Item(lua_State* L) {
    auto [a, i] = binding::CheckArgs<binding::Self<BoolArray>, lua_Number>(L);
    if (i >= 0 && i < static_cast<lua_Number>(a->Length()) &&
        i == static_cast<lua_Number>(static_cast<std::size_t>(i)))
        lua_pushboolean(L, a->Get(static_cast<std::size_t>(i)));
    else
        lua_pushnil(L);
    return 1;
}

}  // namespace

void RegisterMapStreamerCalculatorWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.BeginClass<BoolArray>("BoolArray");
    r.RegVar("Length", Length, nullptr);
    r.RegThis(Item, nullptr);
    r.EndClass();

    r.BeginStaticClass("MapStreamerCalculator");
    r.Function<&MapStreamerCalculator::DoCalculateMapBlockVisibility>("DoCalculateMapBlockVisibility");
    r.EndClass();
}

}  // namespace render
