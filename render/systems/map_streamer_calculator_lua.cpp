// Script wrappers of MapStreamerCalculator and of the bool array it answers with.
#include "binding/lua_bind.h"
#include "binding/lua_registrar.h"
#include "engine/graphics/camera.h"
#include "render/render_wrappers.h"
#include "render/systems/map_streamer_calculator.h"

namespace render {
namespace {

// Returns the number of values pushed, as Lua expects of a C function.
int Length(lua_State* L) {
    binding::Push(L, binding::CheckSelf<BoolArray>(L)->Length());
    return 1;
}

// arr[i] for 0 <= i < Length; other keys read as nil.
int Item(lua_State* L) {
    // The index is read as a Lua number, so that a fraction reaches the test below.
    auto [a, i] = binding::CheckArgs<binding::Self<BoolArray>, lua_Number>(L);
    // The range is tested before the cast, because converting a negative or too large number to
    // size_t is undefined. The cast back then rejects fractions: 1.5 becomes 1, which differs, so
    // the result is nil. NaN already fails the first comparison.
    if (i >= 0 && i < static_cast<lua_Number>(a->Length()) &&
        i == static_cast<lua_Number>(static_cast<std::size_t>(i)))
        lua_pushboolean(L, a->Get(static_cast<std::size_t>(i)));
    else
        lua_pushnil(L);
    // Both branches have pushed exactly one value.
    return 1;
}

}  // namespace

// Descriptions for the script API reference.
using Doc = binding::LuaApiMemberDoc;
const binding::LuaApiClassDoc kMapStreamerDocs[] = {
    {"BoolArray",
     "An array of booleans the client keeps.",
     {
         Doc::Property("Length", "integer", "The number of entries."),
         Doc::Indexer("(index: integer) -> boolean?",
                      "The entry at index, counted from 0; nil for an index outside 0 to Length - 1."),
     }},
    {"MapStreamerCalculator",
     "Which square blocks of a ground map (the plane y = 0) a camera sees.",
     {
         {"DoCalculateMapBlockVisibility",
          "Computes for each of xLen × yLen blocks of the size whether the camera sees it (block i has "
          "column i / xLen and row i % xLen) and returns the one shared array, which only grows: entries "
          "past the blocks keep earlier values. An error for a nil camera or too many blocks."},
     }},
};

void RegisterMapStreamerCalculatorWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.Docs(kMapStreamerDocs);
    r.BeginClass<BoolArray>("BoolArray");
    r.RegVar("Length", Length, nullptr);
    r.RegThis(Item, nullptr);
    r.EndClass();

    // Only a function is registered, as the C++ class has static members only. The array it
    // returns is of the BoolArray class registered above.
    r.BeginStaticClass("MapStreamerCalculator");
    r.Function<&MapStreamerCalculator::DoCalculateMapBlockVisibility>("DoCalculateMapBlockVisibility");
    r.EndClass();
}

}  // namespace render
