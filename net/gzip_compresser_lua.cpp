// Script wrapper of GZipCompresser: the bytes to compress are a Lua string; the job's result reads as
// the compressed bytes in a Lua string.
#include "net/gzip_compresser_lua.h"

#include "binding/lua_registrar.h"
#include "binding/lua_stack.h"
#include "net/gzip_compresser.h"

namespace net {

// Descriptions for the script API reference.
const binding::LuaApiClassDoc kGZipCompresserDocs[] = {
    {"Network.GZipCompresser",
     "Gzips a whole byte string on a thread-pool task.",
     {{"CompressAsync",
       "Starts compressing and returns at once a job (id 0, listed by no manager) whose result is the "
       "gzip member's bytes; a failure is the job's error. Cancelling the job does not stop the task."}}},
};

void RegisterGZipCompresserWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.Docs(kGZipCompresserDocs);
    r.BeginModule("Network");
    r.BeginStaticClass("GZipCompresser");
    r.Function<&GZipCompresser::CompressAsync>("CompressAsync");
    r.EndClass();
    r.EndModule();
}

}  // namespace net
