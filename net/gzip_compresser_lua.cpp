// Script wrapper of GZipCompresser: the bytes to compress are a Lua string; the job's result reads as
// the compressed bytes in a Lua string.
#include "net/gzip_compresser_lua.h"

#include "binding/lua_registrar.h"
#include "binding/lua_stack.h"
#include "net/gzip_compresser.h"

namespace net {

void RegisterGZipCompresserWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.BeginModule("Network");
    r.BeginStaticClass("GZipCompresser");
    r.Function<&GZipCompresser::CompressAsync>("CompressAsync");
    r.EndClass();
    r.EndModule();
}

}  // namespace net
