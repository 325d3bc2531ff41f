// Script wrappers of MD5Helper and Binutils. A Lua string stands for a text and for a byte array alike.
#include "resources/md5_helper_lua.h"

#include <optional>
#include <span>
#include <string_view>

#include "binding/lua_registrar.h"
#include "binding/lua_stack.h"
#include "resources/binutils.h"
#include "resources/md5_helper.h"

namespace res {
namespace {

using binding::Check;
using binding::Push;

int ComputeMD5(lua_State* L) {
    // The view does not own its bytes; the argument staying on the Lua stack keeps them alive
    // during the call.
    Push(L, MD5Helper::ComputeMD5(Check<std::string_view>(L, 1)));
    return 1;
}
int MD5ByteToStr(lua_State* L) {
    std::string_view digest = Check<std::string_view>(L, 1);
    // The span below has a fixed extent of 16 and takes the pointer on trust, so the length has to
    // be checked before it is built.
    if (digest.size() != 16) return luaL_argerror(L, 1, "16 digest bytes expected");
    Push(L, MD5Helper::MD5ByteToStr(
                std::span<const uint8_t, 16>(reinterpret_cast<const uint8_t*>(digest.data()), 16)));
    return 1;
}

// HexDump(bytes or nil, bytes per line or nil).
int HexDump(lua_State* L) {
    auto [bytes, perLine] = binding::CheckArgs<std::optional<std::string_view>, std::optional<int32_t>>(L);
    // nil and an empty string take different calls, so a script can tell a missing value from one
    // without bytes. Both use 16 bytes a line when no width is given.
    if (bytes)
        Push(L, Binutils::HexDump(*bytes, perLine.value_or(16)));
    else
        Push(L, Binutils::HexDump(nullptr, perLine.value_or(16)));
    return 1;
}

}  // namespace

// Descriptions for the script API reference.
using Doc = binding::LuaApiMemberDoc;
// The names are written here and again in the registration below; a renamed function has to change
// in both places.
const binding::LuaApiClassDoc kMD5HelperDocs[] = {
    {"MD5Helper",
     "MD5 digests as 32 upper-case hexadecimal digits.",
     {
         Doc::Function("ComputeMD5", "(bytes: string) -> string", "The digest of the bytes."),
         Doc::Function("MD5ByteToStr", "(digest: string) -> string",
                       "The 16 bytes of a digest as 32 upper-case hexadecimal digits; an error for any "
                       "other length."),
     }},
    {"Binutils",
     "Hex dumps of bytes and the positions of flag bytes.",
     {
         Doc::Function("HexDump", "(bytes: string?, bytesPerLine: integer?) -> string",
                       "A dump of bytesPerLine bytes (16 when missing) a line: the offset, the hex pairs "
                       "and the bytes as characters; nil dumps as \"<null>\". An error for bytesPerLine "
                       "below 1."),
         {"BytesToIndexArray", "The positions, ascending, of the bytes of value 1 in the text."},
     }},
};

void RegisterMD5HelperWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.Docs(kMD5HelperDocs);
    // The empty module name makes both classes globals. Every Begin call needs its matching End
    // call, innermost first.
    r.BeginModule("");
    r.BeginStaticClass("MD5Helper");
    r.RegFunction("ComputeMD5", ComputeMD5);
    r.RegFunction("MD5ByteToStr", MD5ByteToStr);
    r.EndClass();
    r.BeginStaticClass("Binutils");
    r.RegFunction("HexDump", HexDump);
    // Bound straight from its C++ signature; the functions above need wrappers for their
    // overloads, length check or nil argument.
    r.Function<&Binutils::BytesToIndexArray>("BytesToIndexArray");
    r.EndClass();
    r.EndModule();
}

}  // namespace res
