// pb.encode / pb.decode of a representative game message beside cjson.encode / cjson.decode of
// the same data, and a bare lua_pcall as the floor.
#include <benchmark/benchmark.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/text_format.h>

#include <cstdlib>
#include <string>

#include "binding/pb/lua_pb.h"

extern "C" int luaopen_cjson(lua_State* L);

namespace {

const char* kSchema = R"(
file {
  name: "game.proto" package: "game" syntax: "proto3"
  message_type {
    name: "Player"
    field { name: "id" number: 1 label: LABEL_OPTIONAL type: TYPE_INT64 }
    field { name: "name" number: 2 label: LABEL_OPTIONAL type: TYPE_STRING }
    field { name: "level" number: 3 label: LABEL_OPTIONAL type: TYPE_INT32 }
    field { name: "pos" number: 4 label: LABEL_OPTIONAL type: TYPE_MESSAGE type_name: ".game.Pos" }
    field { name: "items" number: 5 label: LABEL_REPEATED type: TYPE_MESSAGE type_name: ".game.Item" }
    field { name: "guild" number: 6 label: LABEL_OPTIONAL type: TYPE_MESSAGE type_name: ".game.Guild" }
    field { name: "gold" number: 7 label: LABEL_OPTIONAL type: TYPE_INT64 }
  }
  message_type {
    name: "Pos"
    field { name: "x" number: 1 label: LABEL_OPTIONAL type: TYPE_INT32 }
    field { name: "y" number: 2 label: LABEL_OPTIONAL type: TYPE_INT32 }
    field { name: "map" number: 3 label: LABEL_OPTIONAL type: TYPE_STRING }
  }
  message_type {
    name: "Item"
    field { name: "uid" number: 1 label: LABEL_OPTIONAL type: TYPE_INT64 }
    field { name: "id" number: 2 label: LABEL_OPTIONAL type: TYPE_INT32 }
    field { name: "count" number: 3 label: LABEL_OPTIONAL type: TYPE_INT32 }
    field { name: "name" number: 4 label: LABEL_OPTIONAL type: TYPE_STRING }
    field { name: "bound" number: 5 label: LABEL_OPTIONAL type: TYPE_BOOL }
  }
  message_type {
    name: "Guild"
    field { name: "id" number: 1 label: LABEL_OPTIONAL type: TYPE_INT64 }
    field { name: "name" number: 2 label: LABEL_OPTIONAL type: TYPE_STRING }
    field { name: "members" number: 3 label: LABEL_REPEATED type: TYPE_INT64 }
  }
}
)";

const char* kSetup = R"lua(
assert(pb.load(schema))
local items = {}
for i = 1, 100 do
  items[i] = {uid = 900000000000 + i, id = 1000 + i, count = i % 7 + 1, name = 'item_' .. i, bound = i % 2 == 0}
end
local members = {}
for i = 1, 20 do members[i] = 123456789000 + i end
player = {id = 77000000001, name = 'Aurelia', level = 42, gold = 9876543210,
          pos = {x = 1024, y = -512, map = 'harbor'}, items = items,
          guild = {id = 5500000001, name = 'Tidewardens', members = members}}
pbBytes = pb.encode('game.Player', player)
jsonText = cjson.encode(player)
function pbEncode() return pb.encode('game.Player', player) end
function pbDecodeNoDefaults() pb.option("no_default_values") local r = pb.decode("game.Player", pbBytes) pb.option("auto_default_values") return r end
function pbDecode() return pb.decode('game.Player', pbBytes) end
function jsonEncode() return cjson.encode(player) end
function jsonDecode() return cjson.decode(jsonText) end
function nothing() end
)lua";

struct Lua {
    lua_State* L;
    Lua() {
        L = luaL_newstate();
        luaL_openlibs(L);
        luaopen_pb(L);
        lua_setglobal(L, "pb");
        luaopen_cjson(L);
        lua_setglobal(L, "cjson");
        google::protobuf::FileDescriptorSet set;
        if (!google::protobuf::TextFormat::ParseFromString(kSchema, &set)) std::abort();
        std::string bytes = set.SerializeAsString();
        lua_pushlstring(L, bytes.data(), bytes.size());
        lua_setglobal(L, "schema");
        if (luaL_dostring(L, kSetup)) std::abort();
    }
    ~Lua() { lua_close(L); }
};

void RunFunction(benchmark::State& state, const char* name, const char* bytesGlobal) {
    Lua lua;
    lua_State* L = lua.L;
    for (auto _ : state) {
        lua_getglobal(L, name);
        if (lua_pcall(L, 0, 1, 0)) state.SkipWithError(lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    if (bytesGlobal) {
        lua_getglobal(L, bytesGlobal);
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(lua_objlen(L, -1)));
        lua_pop(L, 1);
    }
}

void BM_LuaPcall(benchmark::State& s) {
    RunFunction(s, "nothing", nullptr);
}
void BM_PbEncode(benchmark::State& s) {
    RunFunction(s, "pbEncode", "pbBytes");
}
void BM_CjsonEncode(benchmark::State& s) {
    RunFunction(s, "jsonEncode", "jsonText");
}
void BM_PbDecode(benchmark::State& s) {
    RunFunction(s, "pbDecode", "pbBytes");
}
void BM_PbDecodeNoDefaults(benchmark::State& s) {
    RunFunction(s, "pbDecodeNoDefaults", "pbBytes");
}
void BM_CjsonDecode(benchmark::State& s) {
    RunFunction(s, "jsonDecode", "jsonText");
}

BENCHMARK(BM_LuaPcall);
BENCHMARK(BM_PbEncode);
BENCHMARK(BM_CjsonEncode);
BENCHMARK(BM_PbDecode);
BENCHMARK(BM_PbDecodeNoDefaults);
BENCHMARK(BM_CjsonDecode);

}  // namespace

BENCHMARK_MAIN();
