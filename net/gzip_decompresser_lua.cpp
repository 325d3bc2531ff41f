// Script wrappers of GZipDecompresser (module Network). The scripts cannot make frame chunks, so they
// get the decoder's construction, TryGetDataPackage (a record as a table, or nil) and Destroy.
#include "binding/lua_registrar.h"
#include "binding/lua_stack.h"
#include "net/gzip_decompresser.h"
#include "net/net_lua.h"

namespace net {
namespace {

using binding::Push;

// Takes one record off the decoder's queue and leaves exactly one value on the Lua stack, a table
// or nil, so a script can call it until it gets nil.
int TryGetDataPackage(lua_State* L) {
    auto record = binding::CheckSelf<GZipDecompresser>(L)->TryGetDataPackage();
    if (!record) {
        lua_pushnil(L);
        return 1;
    }
    // Room for thirteen named fields: the eleven set for each record, plus data and e, which
    // depend on the record.
    lua_createtable(L, 0, 13);
    // Push leaves the value on top of the stack, which puts the table at index -2, and
    // lua_setfield pops the value again, so the table is back on top after each field.
    auto field = [&](const char* name, auto value) {
        Push(L, value);
        lua_setfield(L, -2, name);
    };
    field("userID", record->userID);
    field("msgID", record->msgID);
    field("roomID", record->roomID);
    field("requestID", record->requestID);
    field("sequence", record->sequence);
    field("flag", record->flag);
    field("apkVersion", record->apkVersion);
    field("resVersion", record->resVersion);
    field("dataVersion", record->dataVersion);
    field("sessionID", record->sessionID);
    field("msgLen", record->msgLen);
    // Without a body the key is left out and the script reads nil.
    if (record->data)
        field("data", std::string_view(reinterpret_cast<const char*>(record->data.data()), record->msgLen));
    if (record->e) field("e", *record->e);
    // Comes last because the fields above are still read from the record, its body included.
    DataPackage::Return(std::move(record));
    return 1;
}

}  // namespace

// Descriptions for the script API reference.
using Doc = binding::LuaApiMemberDoc;
const binding::LuaApiClassDoc kGZipDecompresserDocs[] = {
    {"Network.GZipDecompresser",
     "The message decoder of one connection: it turns each frame body into a message record, gunzipping "
     "the body when flag bit 0 is set.",
     {
         {"New", "A decoder with no records."},
         Doc::Method("TryGetDataPackage", "() -> table?",
                     "The oldest decoded record as a table {userID, msgID, roomID, requestID, sequence, "
                     "flag, apkVersion, resVersion, dataVersion, sessionID, msgLen, data, e} (data only "
                     "with a body, e only for a failure), or nil."),
         {"Destroy", "Forgets every queued record."},
     }},
};

// TryGetDataPackage needs a hand-written function because it builds a table, while Destroy is
// bound directly.
void RegisterGZipDecompresserWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.Docs(kGZipDecompresserDocs);
    r.BeginModule("Network");
    r.BeginClass<GZipDecompresser>("GZipDecompresser");
    r.Constructor<GZipDecompresser>("New");
    r.RegFunction("TryGetDataPackage", TryGetDataPackage);
    r.Method<&GZipDecompresser::Destroy>("Destroy");
    r.EndClass();
    r.EndModule();
}

}  // namespace net
