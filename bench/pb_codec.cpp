// pb.encode / pb.decode of a representative game message beside cjson.encode / cjson.decode of
// the same data, a bare lua_pcall, and a plain walk of the message's Lua tables that reads every
// field an encoder reads (the floor of any encoder working from Lua tables). PbEncode reports its
// ratio to that walk, PbDecode its ratio to cjson.decode of the same data.
#include <benchmark/benchmark.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/text_format.h>

#include <cstdlib>
#include <string>

#include "bench/ratio.h"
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
function tableWalk() return walk(player) end
function nothing() end
)lua";

// Reads every value of the table at idx as an encoder would: string-keyed entries by lua_next,
// arrays by index up to the first nil; tables are descended into. Returns a checksum.
double Walk(lua_State* L, int idx) {
    double sum = 0;
    auto visit = [&](int v) {
        switch (lua_type(L, v)) {
            case LUA_TNUMBER:
                sum += lua_tonumber(L, v);
                break;
            case LUA_TSTRING: {
                size_t n;
                lua_tolstring(L, v, &n);
                sum += static_cast<double>(n);
                break;
            }
            case LUA_TBOOLEAN:
                sum += lua_toboolean(L, v);
                break;
            case LUA_TTABLE:
                sum += Walk(L, v);
                break;
        }
    };
    lua_rawgeti(L, idx, 1);
    bool array = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (array) {
        for (int i = 1;; ++i) {
            lua_rawgeti(L, idx, i);
            if (lua_isnil(L, -1)) break;
            visit(lua_gettop(L));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        return sum;
    }
    lua_pushnil(L);
    while (lua_next(L, idx)) {
        size_t n;
        lua_tolstring(L, -2, &n);  // the key, as an encoder reads a field name
        sum += static_cast<double>(n);
        visit(lua_gettop(L));
        lua_pop(L, 1);
    }
    return sum;
}

int LuaWalk(lua_State* L) {
    lua_pushnumber(L, Walk(L, 1));
    return 1;
}

struct Lua {
    lua_State* L;
    Lua() {
        L = luaL_newstate();
        luaL_openlibs(L);
        luaopen_pb(L);
        lua_setglobal(L, "pb");
        luaopen_cjson(L);
        lua_setglobal(L, "cjson");
        lua_pushcfunction(L, LuaWalk);
        lua_setglobal(L, "walk");
        google::protobuf::FileDescriptorSet set;
        if (!google::protobuf::TextFormat::ParseFromString(kSchema, &set)) std::abort();
        std::string bytes = set.SerializeAsString();
        lua_pushlstring(L, bytes.data(), bytes.size());
        lua_setglobal(L, "schema");
        if (luaL_dostring(L, kSetup)) std::abort();
    }
    ~Lua() { lua_close(L); }
};

void Call(benchmark::State& state, lua_State* L, const char* name) {
    lua_getglobal(L, name);
    if (lua_pcall(L, 0, 1, 0)) state.SkipWithError(lua_tostring(L, -1));
    lua_pop(L, 1);
}

void SetBytes(benchmark::State& state, lua_State* L, const char* bytesGlobal) {
    lua_getglobal(L, bytesGlobal);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(lua_objlen(L, -1)));
    lua_pop(L, 1);
}

void RunFunction(benchmark::State& state, const char* name, const char* bytesGlobal) {
    Lua lua;
    for (auto _ : state) Call(state, lua.L, name);
    if (bytesGlobal) SetBytes(state, lua.L, bytesGlobal);
}

// A pb call beside its baseline in the same iterations; ratio = pb / baseline.
void RunPair(benchmark::State& state, const char* name, const char* baseline, double aim,
             const char* against) {
    Lua lua;
    lua_State* L = lua.L;
    bench::RunRatio(
        state, aim, 1, [&] { Call(state, L, name); }, [&] { Call(state, L, baseline); }, against);
    SetBytes(state, L, "pbBytes");
}

// The aims hold pb to its figures before fields were looked up by interned name, measured on the
// same machine under the same conditions: encode took 1.52x the table walk and is to be 1.3x
// faster; decode took 0.53x cjson.decode and is to be no slower.
constexpr double kEncodeAim = 1.52 / 1.3;
constexpr double kDecodeAim = 0.53;

void BM_LuaPcall(benchmark::State& s) {
    RunFunction(s, "nothing", nullptr);
}
void BM_TableWalk(benchmark::State& s) {
    RunFunction(s, "tableWalk", nullptr);
}
void BM_PbEncode(benchmark::State& s) {
    RunPair(s, "pbEncode", "tableWalk", kEncodeAim, "a plain walk of the message's tables");
}
void BM_CjsonEncode(benchmark::State& s) {
    RunFunction(s, "jsonEncode", "jsonText");
}
void BM_PbDecode(benchmark::State& s) {
    RunPair(s, "pbDecode", "jsonDecode", kDecodeAim, "cjson.decode of the same data");
}
void BM_PbDecodeNoDefaults(benchmark::State& s) {
    RunFunction(s, "pbDecodeNoDefaults", "pbBytes");
}
void BM_CjsonDecode(benchmark::State& s) {
    RunFunction(s, "jsonDecode", "jsonText");
}

BENCHMARK(BM_LuaPcall);
BENCHMARK(BM_TableWalk);
BENCHMARK(BM_PbEncode);
BENCHMARK(BM_CjsonEncode);
BENCHMARK(BM_PbDecode);
BENCHMARK(BM_PbDecodeNoDefaults);
BENCHMARK(BM_CjsonDecode);

}  // namespace

BENCHMARK_MAIN();
