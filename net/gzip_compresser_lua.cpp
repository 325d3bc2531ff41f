// Script wrapper of GZipCompresser: the bytes to compress are a Lua string; the job's result reads as
// the compressed bytes in a Lua string.
#include "net/gzip_compresser_lua.h"

#include <string_view>
#include <vector>

#include "binding/lua_registrar.h"
#include "binding/lua_stack.h"
#include "net/gzip_compresser.h"

namespace net {
namespace {

int CompressAsync(lua_State* L) {
    std::string_view bytes = binding::Check<std::string_view>(L, 1);
    binding::Push(L, GZipCompresser::CompressAsync(std::vector<uint8_t>(bytes.begin(), bytes.end())));
    return 1;
}

}  // namespace

void RegisterGZipCompresserWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.BeginModule("Network");
    r.BeginStaticClass("GZipCompresser");
    r.RegFunction("CompressAsync", CompressAsync);
    r.EndClass();
    r.EndModule();
}

}  // namespace net
