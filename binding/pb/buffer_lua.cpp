// The pb.buffer module: growable byte buffers and the pack format letters.
#include <cstdio>

#include "binding/pb/lua_pb.h"
#include "binding/pb/state.h"

namespace binding::pb {

namespace {

// Deepest nesting of '(' in a format. PackFormat keeps one start offset per open bracket in a
// fixed array of this size.
constexpr int kMaxFormatLevel = 100;

// Appends the data at idx; the source may be the destination itself, so it is re-read after
// the destination has grown.
void AppendData(lua_State* L, Bytes* out, int idx, bool lengthPrefix) {
    Data d = CheckData(L, idx);
    // The ten spare bytes cover the longest varint, so prefix and data both fit after this growth
    // and the pointer read next stays good while they are written.
    out->Reserve(d.n + 10);
    ToData(L, idx, &d);
    // d.n was fixed before the prefix goes in, so a buffer appended to itself copies its old
    // contents without the new prefix.
    if (lengthPrefix) out->AppendVarint(d.n);
    out->Append(d.p, d.n);
}

// Accepts a number or a string that Lua converts to one, such as "1.5"; other values fail with the
// format type in the message.
double TypedNumber(lua_State* L, int idx, const char* type) {
    int t = lua_type(L, idx);
    if (t != LUA_TNUMBER && !(t == LUA_TSTRING && lua_isnumber(L, idx)))
        FailArg(idx, "number/'#number' expected for type '%s', got %s", type, luaL_typename(L, idx));
    return lua_tonumber(L, idx);
}

// Returns the 64-bit pattern; narrowing to 32 bits is left to the format letter that asked.
uint64_t TypedInteger(lua_State* L, int idx, const char* type) {
    uint64_t v = 0;
    switch (ToInteger(L, idx, &v)) {
        case IntStatus::kOk:
            return v;
        case IntStatus::kNoInteger:
            Fail("number has no integer representation");
        default:
            FailArg(idx, "number/'#number' expected for type '%s', got %s", type, luaL_typename(L, idx));
    }
}

// Walks the format letter by letter, taking arguments from the one after the format. Value letters
// and '#' consume one argument, brackets none.
void PackFormat(lua_State* L, Bytes* out, int fmtIdx) {
    size_t fmtLen;
    const char* fmt = luaL_checklstring(L, fmtIdx, &fmtLen);
    int arg = fmtIdx + 1;
    size_t starts[kMaxFormatLevel];
    int level = 0;
    for (size_t i = 0; i < fmtLen; ++i) {
        char c = fmt[i];
        switch (c) {
            case 'v':
                out->AppendVarint(CheckInteger(L, arg++));
                break;
            case 'd':
                // Keeps the low 32 bits, so -1 is written as four 0xFF bytes.
                out->AppendFixed32(static_cast<uint32_t>(CheckInteger(L, arg++)));
                break;
            case 'q':
                out->AppendFixed64(CheckInteger(L, arg++));
                break;
            case 's':
                AppendData(L, out, arg++, true);
                break;
            case 'c':
                AppendData(L, out, arg++, false);
                break;
            case 'b':
                // A missing argument counts as false, because lua_toboolean gives 0 for an absent
                // index.
                out->AppendByte(lua_toboolean(L, arg++) ? 1 : 0);
                break;
            case 'f':
                out->AppendFixed32(FloatBits(static_cast<float>(TypedNumber(L, arg++, "float"))));
                break;
            case 'F':
                out->AppendFixed64(DoubleBits(TypedNumber(L, arg++, "double")));
                break;
            case 'i':
                // Cut to 32 bits, then sign-extended to 64, as protobuf writes int32: -1 becomes a
                // ten-byte varint.
                out->AppendVarint(uint64_t(int64_t(int32_t(uint32_t(TypedInteger(L, arg++, "int32"))))));
                break;
            case 'j':
                // ZigZag maps 0, -1, 1, -2 to 0, 1, 2, 3, so small negative numbers stay short: -1
                // takes one byte.
                out->AppendVarint(ZigZag32(int32_t(uint32_t(TypedInteger(L, arg++, "sint32")))));
                break;
            case 'u':
                // Keeps the low 32 bits without sign extension: -1 is written as 4294967295, in
                // five bytes.
                out->AppendVarint(uint32_t(TypedInteger(L, arg++, "uint32")));
                break;
            case 'x':
                out->AppendFixed32(uint32_t(TypedInteger(L, arg++, "fixed32")));
                break;
            case 'y':
                out->AppendFixed32(uint32_t(TypedInteger(L, arg++, "sfixed32")));
                break;
            case 'I':
                out->AppendVarint(TypedInteger(L, arg++, "int64"));
                break;
            case 'J':
                out->AppendVarint(ZigZag64(int64_t(TypedInteger(L, arg++, "sint64"))));
                break;
            case 'U':
                out->AppendVarint(TypedInteger(L, arg++, "uint64"));
                break;
            case 'X':
                out->AppendFixed64(TypedInteger(L, arg++, "fixed64"));
                break;
            case 'Y':
                out->AppendFixed64(TypedInteger(L, arg++, "sfixed64"));
                break;
            case 't':
                // The type is tested before AppendData so that the error can name the format type.
                if (lua_type(L, arg) != LUA_TSTRING && !TestBuffer(L, arg) && !TestSlice(L, arg))
                    FailArg(arg, "string expected for type 'string', got %s", luaL_typename(L, arg));
                AppendData(L, out, arg++, true);
                break;
            case 'S':
                FailArg(arg, "unknown type message");
            case 'g':
                FailArg(arg, "unknown type group");
            case '(':
                if (level >= kMaxFormatLevel) FailArg(fmtIdx, "format level overflow");
                // The start offset waits here for the matching ')', so nested bodies close
                // innermost first.
                starts[level++] = out->BeginLength();
                break;
            case ')':
                // Tested before the decrement; a stray ')' would otherwise read starts[-1].
                if (level == 0) FailArg(fmtIdx, "unexpected ')' in format");
                out->EndLength(starts[--level]);
                break;
            case '#': {
                // '#' puts a length in front of everything from offset `at` to the end: with 5
                // bytes written and at = 2, the length 3 goes in before byte 2. An offset equal to
                // the size inserts the length 0.
                auto at = static_cast<int64_t>(CheckInteger(L, arg++));
                if (at < 0 || static_cast<uint64_t>(at) > out->size) Fail("encode bytes failed");
                out->InsertVarint(static_cast<size_t>(at), out->size - static_cast<size_t>(at));
                break;
            }
            default:
                FailArg(fmtIdx, "invalid formater: '%c'", c);
        }
    }
    if (level > 0) FailArg(fmtIdx + 1, "unmatch '(' in format");
}

Buffer* CheckBuffer(lua_State* L, int idx) {
    Buffer* b = TestBuffer(L, idx);
    if (!b) FailArg(idx, "pb.Buffer expected, got %s", luaL_typename(L, idx));
    return b;
}

// The metatable, which carries __gc, is attached after construction, so the collector cannot run
// BufferDelete on raw memory. luaopen_pb_buffer creates that table on first use and fetches it
// afterwards.
Buffer* PushBuffer(lua_State* L) {
    auto* b = static_cast<Buffer*>(lua_newuserdata(L, sizeof(Buffer)));
    new (b) Buffer();
    luaopen_pb_buffer(L);
    lua_setmetatable(L, -2);
    return b;
}

int NewFrom(lua_State* L, int first) {
    // Read before the new buffer is pushed, so that the buffer is not taken for one of its own
    // pieces.
    int top = lua_gettop(L);
    Buffer* b = PushBuffer(L);
    for (int i = first; i <= top; ++i) AppendData(L, &b->bytes, i, false);
    return 1;
}

int BufferNew(lua_State* L) {
    return NewFrom(L, 1);
}
int BufferCall(lua_State* L) {
    return NewFrom(L, 2);
}  // argument 1 is the module table

int BufferReset(lua_State* L) {
    Buffer* b = CheckBuffer(L, 1);
    // Clears the size and keeps the storage, which the pieces appended next can use.
    b->bytes.size = 0;
    for (int i = 2, top = lua_gettop(L); i <= top; ++i) AppendData(L, &b->bytes, i, false);
    lua_settop(L, 1);
    return 1;
}

// Serves as both `delete` and __gc, so a buffer deleted by hand comes here again when collected,
// and Free must bear the repetition. An argument that is no buffer is ignored.
int BufferDelete(lua_State* L) {
    if (Buffer* b = TestBuffer(L, 1)) b->bytes.Free();
    return 0;
}

int BufferLen(lua_State* L) {
    lua_pushinteger(L, static_cast<lua_Integer>(CheckBuffer(L, 1)->bytes.size));
    return 1;
}

int BufferToString(lua_State* L) {
    lua_pushfstring(L, "pb.Buffer: %p", static_cast<void*>(CheckBuffer(L, 1)));
    return 1;
}

// Has two forms: with a buffer first it appends to that buffer and returns it; with a format first
// it builds the bytes in a temporary and returns them as a string.
int BufferPack(lua_State* L) {
    if (Buffer* b = TestBuffer(L, 1)) {
        PackFormat(L, &b->bytes, 2);
        lua_settop(L, 1);
        return 1;
    }
    // Nothing goes on the stack above the arguments, so that a missing one reads "no value".
    struct Scratch {
        Bytes bytes;
        ~Scratch() { bytes.Free(); }
    } tmp;
    PackFormat(L, &tmp.bytes, 1);
    // An empty result may have no storage, so "" stands in for the null pointer.
    lua_pushlstring(L, tmp.bytes.data ? tmp.bytes.data : "", tmp.bytes.size);
    return 1;
}

const luaL_Reg kBufferMethods[] = {
    {"new", Guard<BufferNew>},
    {"reset", Guard<BufferReset>},
    {"delete", Guard<BufferDelete>},
    {"__gc", Guard<BufferDelete>},
    {"__len", Guard<BufferLen>},
    {"__tostring", Guard<BufferToString>},
    {"pack", Guard<BufferPack>},
    {"result", Guard<LuaResult>},
    {"tohex", Guard<LuaToHex>},
    {"fromhex", Guard<LuaFromHex>},
    {nullptr, nullptr},
};

}  // namespace

// Registers (once) the metatable `name` that is also the module table, with a callable
// metatable of its own.
int OpenClass(lua_State* L, const char* name, const luaL_Reg* methods, lua_CFunction call) {
    // When the name is already registered, luaL_newmetatable returns 0 and pushes the existing
    // table, so the filling is skipped and the same table is returned.
    if (luaL_newmetatable(L, name)) {
        for (const luaL_Reg* r = methods; r->name; ++r) {
            lua_pushcfunction(L, r->func);
            lua_setfield(L, -2, r->name);
        }
        // The table is its own __index, so methods called on an instance are found in the module
        // table.
        lua_pushvalue(L, -1);
        lua_setfield(L, -2, "__index");
        // This second metatable makes the module itself callable. Lua passes the called table as
        // the first argument, so `call` must skip it.
        lua_createtable(L, 0, 1);
        lua_pushcfunction(L, call);
        lua_setfield(L, -2, "__call");
        lua_setmetatable(L, -2);
    }
    return 1;
}

}  // namespace binding::pb

extern "C" int luaopen_pb_buffer(lua_State* L) {
    using namespace binding::pb;
    return OpenClass(L, kBufferName, kBufferMethods, Guard<BufferCall>);
}
