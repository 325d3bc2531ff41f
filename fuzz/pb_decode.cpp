// Fuzzes pb.decode (and pb.unpack, and pb.load merging into the schema) on arbitrary bytes against a
// fixed schema; the first byte picks the decode options.
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/text_format.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "binding/pb/lua_pb.h"


namespace {

// The schema in protobuf text format. Msg refers to itself through `sub`, `subs`, `c`, `g` and the
// map's values, so input bytes can describe messages nested inside one another.
const char* kSchema = R"(
file {
  name: "fuzz.proto" package: "fz" syntax: "proto3"
  enum_type { name: "Kind" value { name: "ZERO" number: 0 } value { name: "ONE" number: 1 } }
  message_type {
    name: "Msg"
    field { name: "i32" number: 1 label: LABEL_OPTIONAL type: TYPE_INT32 }
    field { name: "i64" number: 2 label: LABEL_OPTIONAL type: TYPE_INT64 }
    field { name: "u64" number: 3 label: LABEL_OPTIONAL type: TYPE_UINT64 }
    field { name: "s32" number: 4 label: LABEL_OPTIONAL type: TYPE_SINT32 }
    field { name: "s64" number: 5 label: LABEL_OPTIONAL type: TYPE_SINT64 }
    field { name: "f32" number: 6 label: LABEL_OPTIONAL type: TYPE_FIXED32 }
    field { name: "f64" number: 7 label: LABEL_OPTIONAL type: TYPE_SFIXED64 }
    field { name: "fl" number: 8 label: LABEL_OPTIONAL type: TYPE_FLOAT }
    field { name: "db" number: 9 label: LABEL_OPTIONAL type: TYPE_DOUBLE }
    field { name: "b" number: 10 label: LABEL_OPTIONAL type: TYPE_BOOL }
    field { name: "s" number: 11 label: LABEL_OPTIONAL type: TYPE_STRING }
    field { name: "by" number: 12 label: LABEL_OPTIONAL type: TYPE_BYTES }
    field { name: "k" number: 13 label: LABEL_OPTIONAL type: TYPE_ENUM type_name: ".fz.Kind" }
    field { name: "sub" number: 14 label: LABEL_OPTIONAL type: TYPE_MESSAGE type_name: ".fz.Msg" }
    field { name: "subs" number: 15 label: LABEL_REPEATED type: TYPE_MESSAGE type_name: ".fz.Msg" }
    field { name: "ints" number: 16 label: LABEL_REPEATED type: TYPE_INT32 }
    field { name: "kinds" number: 17 label: LABEL_REPEATED type: TYPE_ENUM type_name: ".fz.Kind" }
    field { name: "names" number: 18 label: LABEL_REPEATED type: TYPE_STRING }
    field { name: "map" number: 19 label: LABEL_REPEATED type: TYPE_MESSAGE type_name: ".fz.Msg.MapEntry" }
    field { name: "a" number: 20 label: LABEL_OPTIONAL type: TYPE_STRING oneof_index: 0 }
    field { name: "c" number: 21 label: LABEL_OPTIONAL type: TYPE_MESSAGE type_name: ".fz.Msg" oneof_index: 0 }
    field { name: "g" number: 22 label: LABEL_OPTIONAL type: TYPE_GROUP type_name: ".fz.Msg" }
    field { name: "fx" number: 23 label: LABEL_REPEATED type: TYPE_FIXED64 }
    oneof_decl { name: "pick" }
    nested_type {
      name: "MapEntry" options { map_entry: true }
      field { name: "key" number: 1 label: LABEL_OPTIONAL type: TYPE_STRING }
      field { name: "value" number: 2 label: LABEL_OPTIONAL type: TYPE_MESSAGE type_name: ".fz.Msg" }
    }
  }
}
)";

// The position is the bit of the first input byte that turns the option on, so the order gives
// saved inputs their meaning: moving an entry changes what they test. The bit loop below counts to
// 8 and needs exactly that many entries.
const char* kOptions[] = {"enum_as_value",        "int64_as_string",   "int64_as_hexstring",
                          "use_default_values",   "no_default_values", "use_default_metatable",
                          "decode_default_array", "enable_hooks"};

// The binary form of kSchema, filled once by LLVMFuzzerInitialize and read by each Setup call.
std::string schemaBytes;

// Builds a state that has the schema loaded, both hooks set and the global function `run` defined.
// The caller owns the state and must close it.
lua_State* Setup() {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_CFunction openers[] = {luaopen_pb_buffer, luaopen_pb_slice, luaopen_pb};
    for (lua_CFunction open : openers) {
        // The openers are called directly as C functions, so each leaves its result on the stack,
        // where the pop removes it.
        open(L);
        lua_pop(L, 1);
    }
    luaopen_pb(L);
    lua_setglobal(L, "pb");
    // Passed with its length because serialised descriptors may contain zero bytes, which would
    // cut a C string short.
    lua_pushlstring(L, schemaBytes.data(), schemaBytes.size());
    lua_setglobal(L, "schema");
    // The decode, unpack and load calls sit inside pcall, since errors on arbitrary bytes are
    // expected. The pb.option calls do not, so an error there leaves `run` and aborts. When
    // pb.load raises nothing, the same bytes are decoded a second time, now against whatever the
    // load did to the schema.
    const char* init =
        "assert(pb.load(schema))\n"
        "pb.hook('fz.Msg', function(t) t.seen = true end)\n"
        "pb.hook('fz.Kind', function(v) return v end)\n"
        "function run(opts, data)\n"
        "  for _, o in ipairs(opts) do pb.option(o) end\n"
        "  pcall(pb.decode, 'fz.Msg', data)\n"
        "  pcall(pb.unpack, 'fz.Msg', data)\n"
        "  if pcall(pb.load, data) then pcall(pb.decode, 'fz.Msg', data) end\n"
        "  for _, o in ipairs{'enum_as_name', 'int64_as_number', 'auto_default_values', "
        "'no_decode_default_array', "
        "'disable_hooks'} do pb.option(o) end\n"
        "end\n";
    // Nonzero means the script failed to compile or to run, including a failed assert on loading
    // the schema. No input is involved yet, so this is a broken setup and not a finding.
    if (luaL_dostring(L, init)) std::abort();
    return L;
}

}  // namespace

// libFuzzer calls this once before the first input, so the text schema is parsed a single time and
// Setup only loads the bytes. A schema that does not parse aborts at once.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    google::protobuf::FileDescriptorSet set;
    if (!google::protobuf::TextFormat::ParseFromString(kSchema, &set)) std::abort();
    schemaBytes = set.SerializeAsString();
    return 0;
}

// A fresh Lua state per input: LuaJIT's own allocator hides the state's pointers from the
// leak checker, so nothing may outlive one input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Without a first byte there are no options to read.
    if (size == 0) return 0;
    lua_State* L = Setup();
    lua_getglobal(L, "run");
    lua_newtable(L);
    int n = 0;
    for (int bit = 0; bit < 8; ++bit) {
        if (data[0] & (1 << bit)) {
            lua_pushstring(L, kOptions[bit]);
            // Counting with n instead of using the bit number keeps the list free of gaps, at
            // which ipairs would stop. For a first byte of 5, bits 0 and 2 are set, and
            // enum_as_value and int64_as_hexstring land at 1 and 2; at 1 and 3 the second would
            // never be applied.
            lua_rawseti(L, -2, ++n);
        }
    }
    // The message is what follows the option byte; a one-byte input gives an empty string, which
    // is still decoded.
    lua_pushlstring(L, reinterpret_cast<const char*>(data + 1), size - 1);
    if (lua_pcall(L, 2, 0, 0)) std::abort();  // run itself must never fail
    lua_close(L);
    return 0;
}
