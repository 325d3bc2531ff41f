// The pb.io module (whole-file reads and binary writes) and pb.conv (integer and float forms).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "binding/pb/lua_pb.h"
#include "binding/pb/state.h"

namespace binding::pb {

namespace {

// ---- pb.io ---------------------------------------------------------------------------------

int PushErrno(lua_State* L, const char* prefix) {
    // Saved before any Lua call, since pushing strings can allocate and change errno before the
    // number is pushed.
    int e = errno;
    lua_pushnil(L);
    if (prefix)
        lua_pushfstring(L, "%s: %s", prefix, std::strerror(e));
    else
        lua_pushstring(L, std::strerror(e));
    lua_pushinteger(L, e);
    return 3;
}

int IoRead(lua_State* L) {
    const char* path = luaL_optstring(L, 1, nullptr);
    // Without a path the data comes from stdin, which stays open afterwards; that is why the close
    // below tests path.
    std::FILE* f = path ? std::fopen(path, "rb") : stdin;
    if (!f) return PushErrno(L, path);
    std::string bytes;
    char chunk[8192];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
    // fread returns 0 both at end of file and on error, so the stream's error flag decides, and it
    // must be read before the close.
    bool failed = std::ferror(f);
    if (path) std::fclose(f);
    if (failed) {
        lua_pushnil(L);
        lua_pushstring(L, std::strerror(errno));
        return 2;
    }
    lua_pushlstring(L, bytes.data(), bytes.size());
    return 1;
}

// Writes arguments first..top to f; returns the Lua results.
int WriteAll(lua_State* L, std::FILE* f, int first) {
    int top = lua_gettop(L);
    for (int i = first; i <= top; ++i) {
        Data d = CheckData(L, i);
        // Empty arguments skip fwrite. A short count stops at once, with the earlier arguments
        // already written.
        if (d.n && std::fwrite(d.p, 1, d.n, f) != d.n) return PushErrno(L, nullptr);
    }
    if (std::fflush(f) != 0) return PushErrno(L, nullptr);
    // Success yields one value, the last argument itself, or true when there was nothing to write.
    // Failure yields three, a difference IoDump relies on.
    if (top >= first)
        lua_pushvalue(L, top);
    else
        lua_pushboolean(L, 1);
    return 1;
}

int IoWrite(lua_State* L) {
    return WriteAll(L, stdout, 1);
}

int IoDump(lua_State* L) {
    const char* path = luaL_checkstring(L, 1);
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return PushErrno(L, path);
    int n;
    // An exception out of WriteAll must not leave the file open, so it is closed here and the
    // exception goes on.
    try {
        n = WriteAll(L, f, 2);
    } catch (...) {
        std::fclose(f);
        throw;
    }
    // Closing can still report a failed write. That error is returned only when n is 1; otherwise
    // WriteAll's own error results stand.
    if (std::fclose(f) != 0 && n == 1) return PushErrno(L, nullptr);
    return n;
}

// ---- pb.conv -------------------------------------------------------------------------------

const Options& Opt(lua_State* L) {
    return CurrentState(L)->opt;
}

int Int32(lua_State* L) {
    // Keeps the low 32 bits and sign-extends them: 4294967295 becomes -1, and 4294967297 becomes
    // 1.
    PushInteger(L, Opt(L), uint64_t(int64_t(int32_t(uint32_t(CheckInteger(L, 1))))), true);
    return 1;
}
int Uint32(lua_State* L) {
    // Keeps the low 32 bits and zero-extends them, so -1 becomes 4294967295.
    PushInteger(L, Opt(L), uint32_t(CheckInteger(L, 1)), true);
    return 1;
}
int EncodeSint32(lua_State* L) {
    // Zigzag puts small magnitudes of either sign at small codes: 0, -1, 1, -2 become 0, 1, 2, 3.
    PushInteger(L, Opt(L), ZigZag32(int32_t(uint32_t(CheckInteger(L, 1)))), true);
    return 1;
}
int DecodeSint32(lua_State* L) {
    PushInteger(L, Opt(L), uint64_t(int64_t(UnZigZag32(uint32_t(CheckInteger(L, 1))))), false);
    return 1;
}
int EncodeSint64(lua_State* L) {
    PushInteger(L, Opt(L), ZigZag64(int64_t(CheckInteger(L, 1))), true);
    return 1;
}
int DecodeSint64(lua_State* L) {
    PushInteger(L, Opt(L), uint64_t(UnZigZag64(CheckInteger(L, 1))), false);
    return 1;
}
int EncodeFloat(lua_State* L) {
    // The number is narrowed to float first, so precision is lost here: 1.0 gives the bits
    // 1065353216.
    PushInteger(L, Opt(L), FloatBits(static_cast<float>(luaL_checknumber(L, 1))), true);
    return 1;
}
int DecodeFloat(lua_State* L) {
    lua_pushnumber(L, BitsFloat(uint32_t(CheckInteger(L, 1))));
    return 1;
}
int EncodeDouble(lua_State* L) {
    PushInteger(L, Opt(L), DoubleBits(luaL_checknumber(L, 1)), true);
    return 1;
}
int DecodeDouble(lua_State* L) {
    lua_pushnumber(L, BitsDouble(CheckInteger(L, 1)));
    return 1;
}

const luaL_Reg kIo[] = {
    {"read", Guard<IoRead>}, {"write", Guard<IoWrite>}, {"dump", Guard<IoDump>}, {nullptr, nullptr}};

// The int32 and uint32 pairs name one function each, because encoding and decoding are the same
// truncation.
const luaL_Reg kConv[] = {
    {"encode_int32", Guard<Int32>},
    {"decode_int32", Guard<Int32>},
    {"encode_uint32", Guard<Uint32>},
    {"decode_uint32", Guard<Uint32>},
    {"encode_sint32", Guard<EncodeSint32>},
    {"decode_sint32", Guard<DecodeSint32>},
    {"encode_sint64", Guard<EncodeSint64>},
    {"decode_sint64", Guard<DecodeSint64>},
    {"encode_float", Guard<EncodeFloat>},
    {"decode_float", Guard<DecodeFloat>},
    {"encode_double", Guard<EncodeDouble>},
    {"decode_double", Guard<DecodeDouble>},
    {nullptr, nullptr},
};

}  // namespace

}  // namespace binding::pb

extern "C" int luaopen_pb_io(lua_State* L) {
    binding::pb::PushFunctions(L, binding::pb::kIo);
    return 1;
}

extern "C" int luaopen_pb_conv(lua_State* L) {
    binding::pb::PushFunctions(L, binding::pb::kConv);
    return 1;
}
