// Script wrappers of MessageStruct: construction, e, param, ConvertToObj and the Message codes.
#include "core/message_struct_lua.h"

#include <string>

#include "binding/lua_ref.h"
#include "binding/lua_registrar.h"
#include "binding/lua_stack.h"
#include "core/message_struct.h"

namespace core {
namespace {

using binding::Check;
using binding::Push;

// A Lua array becomes the parameters, each element kept as a handle to the script's value.
MessageStruct::Params ReadParams(lua_State* L, int idx) {
    // nil gives a null pointer, while an empty table gives an empty array; GetParam keeps the two
    // apart, returning nil and an empty table.
    if (lua_isnoneornil(L, idx)) return nullptr;
    if (!lua_istable(L, idx)) binding::RaiseArgError(L, idx, "table or nil");
    auto params = std::make_shared<std::vector<std::any>>();
    // Only the array part up to the raw length is read: named fields are left out, and in a table
    // with nil gaps Lua may take any slot before a nil as the end.
    int n = static_cast<int>(lua_objlen(L, idx));
    for (int i = 1; i <= n; ++i) {
        lua_rawgeti(L, idx, i);
        params->push_back(binding::LuaRef::FromStack(L, -1));
        lua_pop(L, 1);
    }
    return params;
}

// Values put in by C++ code are pushed by their kind; others read as nil.
void PushParam(lua_State* L, const std::any& value) {
    // any_cast matches the exact type and gives null otherwise, so no branch converts: a float, an
    // int64_t or a const char* falls through to nil. What ReadParams stored is a LuaRef and comes
    // back as the script's own value.
    if (auto* ref = std::any_cast<binding::LuaRef>(&value)) {
        ref->Push(L);
    } else if (auto* s = std::any_cast<std::string>(&value)) {
        Push(L, *s);
    } else if (auto* d = std::any_cast<double>(&value)) {
        Push(L, *d);
    } else if (auto* i = std::any_cast<int>(&value)) {
        Push(L, *i);
    } else if (auto* b = std::any_cast<bool>(&value)) {
        Push(L, *b);
    } else if (auto* m = std::any_cast<std::shared_ptr<MessageStruct>>(&value)) {
        Push(L, *m);
    } else {
        lua_pushnil(L);
    }
}

// New(code, params) or New(params).
int New(lua_State* L) {
    using binding::Via;
    std::shared_ptr<MessageStruct> m;
    // The actual type of the first argument chooses the form: New(4, {"a"}) makes a Download
    // message with one parameter, New({"a"}) leaves the code at None, and New() gives None with
    // null parameters. A text such as "4" is no number here and ends in ReadParams' argument
    // error.
    if (lua_type(L, 1) == LUA_TNUMBER) {
        auto [code, params] = binding::CheckArgs<MessageStruct::Message, Via<&ReadParams>>(L);
        m = std::make_shared<MessageStruct>(code, std::move(params));
    } else {
        m = std::make_shared<MessageStruct>(ReadParams(L, 1));
    }
    Push(L, m);
    return 1;
}

// Since each read builds a new table, a script that writes m.param[1] = x changes only that table;
// to change the message it must assign a whole array, which runs SetParam.
int GetParam(lua_State* L) {
    const auto& params = binding::CheckSelf<MessageStruct>(L)->param;
    if (!params) {
        lua_pushnil(L);
        return 1;
    }
    lua_createtable(L, static_cast<int>(params->size()), 0);
    for (std::size_t i = 0; i < params->size(); ++i) {
        PushParam(L, (*params)[i]);
        // C++ index 0 goes to Lua slot 1. The value is on top of the stack with the table just
        // below it, hence -2; rawseti pops the value.
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}
int SetParam(lua_State* L) {
    auto [m, params] = binding::CheckArgs<binding::Self<MessageStruct>, binding::Via<&ReadParams>>(L);
    // Replaces the pointer and leaves the old array as it was, so another holder of that array
    // still sees the old parameters.
    m->param = std::move(params);
    return 0;
}

int ConvertToObj(lua_State* L) {
    // The shared form is tried first so that the result is pushed as a shared_ptr, with a plain
    // pointer as second choice. Any other value gives nil, not an argument error.
    auto m = binding::ToShared<MessageStruct>(L, 1);
    if (m)
        Push(L, m);
    else if (auto* p = binding::ToObject<MessageStruct>(L, 1))
        Push(L, p);
    else
        lua_pushnil(L);
    return 1;
}

}  // namespace

// Descriptions for the script API reference.
using Doc = binding::LuaApiMemberDoc;
const binding::LuaApiClassDoc kMessageStructDocs[] = {
    {"MessageStruct",
     "A message of the update flow: a code and its parameters, which the loading module and the scripts "
     "pass around.",
     {
         Doc::Constructor(
             "New", "(code: integer|any[]?, params: any[]?) -> MessageStruct",
             "A message of the code (None when the first argument is no number) and the parameters (an "
             "array, or nil for none)."),
         Doc::Function("ConvertToObj", "(value: any) -> MessageStruct?",
                       "The value itself when it is a MessageStruct, else nil."),
         {"e", "The code, a value of MessageStruct.Message."},
         Doc::Property(
             "param", "any[]?",
             "The parameters, as a new array on each read (nil for none); set from an array or nil."),
         {"Message",
          "The codes by name: None 0, CheckClientVersionFailed 1, CheckVersion 2, CheckVersionFailed 3, "
          "Download 4, DownloadSucc 5, DownloadUseMobileData 6, DownloadUseWifi 7, DownloadFailed 8, "
          "ZipError 9, Unzip 10, UnzipFailed 11, Finish 12, UpdateClient 13, RestartClient 14, "
          "RequestFailed 15, CopyFailed 16, Copy 17 (the code 18, CopySucc, has no name here)."},
     }},
};

void RegisterMessageStructWrappers(lua_State* L) {
    using M = MessageStruct::Message;
    binding::Registrar r(L);
    r.Docs(kMessageStructDocs);
    r.BeginModule("");
    r.BeginClass<MessageStruct>("MessageStruct");
    r.RegFunction("New", New);
    r.RegFunction("ConvertToObj", ConvertToObj);
    r.Property<&MessageStruct::e>("e");
    r.RegVar("param", GetParam, SetParam);
    // Every code but CopySucc has a name the scripts see.
    lua_newtable(L);
    // A code added to the enum gets a script name only when it is listed here; the Message text in
    // kMessageStructDocs repeats this list by hand.
    const std::pair<const char*, M> codes[] = {
        {"None", M::None},
        {"CheckClientVersionFailed", M::CheckClientVersionFailed},
        {"CheckVersion", M::CheckVersion},
        {"CheckVersionFailed", M::CheckVersionFailed},
        {"Download", M::Download},
        {"DownloadSucc", M::DownloadSucc},
        {"DownloadUseMobileData", M::DownloadUseMobileData},
        {"DownloadUseWifi", M::DownloadUseWifi},
        {"DownloadFailed", M::DownloadFailed},
        {"ZipError", M::ZipError},
        {"Unzip", M::Unzip},
        {"UnzipFailed", M::UnzipFailed},
        {"Finish", M::Finish},
        {"UpdateClient", M::UpdateClient},
        {"RestartClient", M::RestartClient},
        {"RequestFailed", M::RequestFailed},
        {"CopyFailed", M::CopyFailed},
        {"Copy", M::Copy},
    };
    for (const auto& [name, code] : codes) {
        Push(L, code);
        lua_setfield(L, -2, name);
    }
    // setfield pops the filled table and stores it in the value below, which belongs to the class
    // still open, so this must run before EndClass.
    lua_setfield(L, -2, "Message");
    r.EndClass();
    r.EndModule();
}

}  // namespace core
