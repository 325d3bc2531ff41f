// The pb.slice module: reading wire data through a stack of views, and the unpack format letters.
#include <cinttypes>
#include <cstring>
#include <new>
#include <vector>

#include "binding/pb/lua_pb.h"
#include "binding/pb/state.h"

namespace binding::pb {

namespace {

size_t Off(const View& v, const char* p) {
    return static_cast<size_t>(p - v.origin) + 1;
}

Slice* CheckSlice(lua_State* L, int idx) {
    Slice* s = TestSlice(L, idx);
    if (!s) FailArg(idx, "pb.Slice expected, got %s", luaL_typename(L, idx));
    return s;
}

void CheckNotRaw(const Slice* s) {
    if (s->raw) Fail("unsupport operation for raw mode slice");
}

// Drops the registry reference together with the views, because the views point into the string it
// keeps alive. Setting ref back to LUA_NOREF lets a later reset, delete or __gc run on the same
// slice without releasing the reference twice.
void ResetSlice(lua_State* L, Slice* s) {
    if (s->ref != LUA_NOREF) luaL_unref(L, LUA_REGISTRYINDEX, s->ref);
    s->ref = LUA_NOREF;
    s->saved.clear();
    s->cur = View{"", "", ""};
    s->raw = false;
}

// Points the slice at the data at idx (strings are referenced, other data is copied so that it
// cannot change underneath), viewing bytes i..j.
void InitSlice(lua_State* L, Slice* s, int idx) {
    Data d = CheckData(L, idx);
    if (lua_type(L, idx) == LUA_TSTRING)
        lua_pushvalue(L, idx);
    else
        lua_pushlstring(L, d.p, d.n);
    d.p = lua_tolstring(L, -1, &d.n);
    // The views hold bare pointers into the Lua string, so the registry reference has to last as
    // long as they do; luaL_ref also pops the string.
    s->ref = luaL_ref(L, LUA_REGISTRYINDEX);
    size_t b, e;
    Range(L, idx + 1, d.n, &b, &e);
    // saved[0] becomes the whole data and cur the chosen part, so the depth starts at 1. With five
    // bytes and the range 2, 4, saved[0] covers offsets 0 to 5 and cur covers 1 to 4.
    s->saved.push_back(View{d.p, d.p, d.p + d.n});
    s->cur = View{d.p, d.p + b, d.p + e};
}

Slice* PushSlice(lua_State* L) {
    auto* s = static_cast<Slice*>(lua_newuserdata(L, sizeof(Slice)));
    // The object is constructed before the metatable is attached, so __gc cannot meet memory that
    // holds no Slice.
    new (s) Slice();
    luaopen_pb_slice(L);
    lua_setmetatable(L, -2);
    return s;
}

int SliceNew(lua_State* L) {
    int top = lua_gettop(L);
    if (top == 0) {
        PushSlice(L);
        return 1;
    }
    CheckData(L, 1);  // reported as the caller's own argument
    Slice* s = PushSlice(L);
    lua_insert(L, 1);
    InitSlice(L, s, 2);
    lua_settop(L, 1);
    return 1;
}

int SliceCall(lua_State* L) {
    lua_remove(L, 1);  // the module table
    return SliceNew(L);
}

int SliceReset(lua_State* L) {
    Slice* s = CheckSlice(L, 1);
    ResetSlice(L, s);
    if (lua_gettop(L) >= 2) InitSlice(L, s, 2);
    lua_settop(L, 1);
    return 1;
}

int SliceDelete(lua_State* L) {
    if (Slice* s = TestSlice(L, 1)) {
        ResetSlice(L, s);
        // Lua frees the userdata block without running the C++ destructor, and clear() would keep
        // the vector's storage, so swapping with an empty vector is what releases it.
        std::vector<View>().swap(s->saved);
    }
    lua_settop(L, 1);
    return 1;
}

size_t Left(const View& v) {
    return v.pos < v.end ? static_cast<size_t>(v.end - v.pos) : 0;
}

int SliceLen(lua_State* L) {
    lua_pushinteger(L, static_cast<lua_Integer>(Left(CheckSlice(L, 1)->cur)));
    return 1;
}

int SliceToString(lua_State* L) {
    Slice* s = CheckSlice(L, 1);
    lua_pushfstring(L, "pb.Slice: %p%s", static_cast<void*>(s), s->raw ? " (raw)" : "");
    return 1;
}

int SliceEnter(lua_State* L) {
    Slice* s = CheckSlice(L, 1);
    CheckNotRaw(s);
    View& v = s->cur;
    if (lua_gettop(L) < 2) {
        uint64_t len;
        const char* q = Left(v) ? ReadVarint(v.pos, v.end, &len) : nullptr;
        // The length is compared with what remains after the prefix before a pointer is formed
        // from it, so a huge varint cannot push the view past its parent's end.
        if (!q || len > static_cast<uint64_t>(v.end - q))
            FailArg(1, "bytes wireformat expected at offset %zu", Off(v, v.pos));
        // The parent moves past the block before it is saved, so leaving resumes at the next
        // field. For bytes 03 61 62 63 08 the child views 61 62 63 and the parent is saved
        // standing on 08.
        v.pos = q + len;
        s->saved.push_back(v);
        s->cur = View{q, q, q + len};
    } else {
        size_t b, e;
        Range(L, 2, Left(v), &b, &e);
        View next{v.pos, v.origin + b, v.origin + e};
        if (next.end > v.end) next.end = v.end;
        s->saved.push_back(v);
        s->cur = next;
    }
    lua_settop(L, 1);
    return 1;
}

int SliceLeave(lua_State* L) {
    Slice* s = CheckSlice(L, 1);
    CheckNotRaw(s);
    auto depth = static_cast<lua_Integer>(s->saved.size());
    lua_Integer n = luaL_optinteger(L, 2, 1);
    // Negative counts are added to depth + 1: at depth 3, -1 becomes 3 and unwinds everything,
    // while -4 becomes 0 and changes nothing.
    if (n < 0) n = depth + n + 1;
    if (n > depth) FailArg(2, "level (%d) exceed max level %d", static_cast<int>(n), static_cast<int>(depth));
    if (n > 0) {
        if (n == depth) {
            // saved[0] is copied but kept, since SliceLevel measures from its origin. With saved
            // views W, A, B, leaving 3 makes W current and keeps W, while leaving 1 makes B
            // current and keeps W, A.
            s->cur = s->saved[0];
            s->saved.resize(1);
        } else {
            s->cur = s->saved[static_cast<size_t>(depth - n)];
            s->saved.resize(static_cast<size_t>(depth - n));
        }
    }
    lua_settop(L, 1);
    lua_pushinteger(L, static_cast<lua_Integer>(s->saved.size()));
    return 2;
}

int SliceLevel(lua_State* L) {
    Slice* s = CheckSlice(L, 1);
    if (s->raw) FailArg(1, "unsupport operation for raw mode slice");
    auto depth = static_cast<lua_Integer>(s->saved.size());
    if (lua_isnoneornil(L, 2)) {
        lua_pushinteger(L, depth);
        return 1;
    }
    lua_Integer n = luaL_checkinteger(L, 2);
    if (n < 0) n = depth + n + 1;
    if (n < 0 || n > depth || depth == 0) return 0;
    // saved[n] holds the view of level n, but the deepest level is cur, which is not on the stack;
    // n equal to depth would index past the end of saved.
    const View& v = n == depth ? s->cur : s->saved[static_cast<size_t>(n)];
    const char* base = s->saved[0].origin;
    // The results are position, first byte and last byte, counted from 1 over the whole data; the
    // exclusive end needs no + 1 to become an inclusive last byte. A view of offsets 1 to 4, not
    // yet read from, gives 2, 2, 4.
    lua_pushinteger(L, static_cast<lua_Integer>(v.pos - base) + 1);
    lua_pushinteger(L, static_cast<lua_Integer>(v.origin - base) + 1);
    lua_pushinteger(L, static_cast<lua_Integer>(v.end - base));
    return 3;
}

// ---- unpack --------------------------------------------------------------------------------

// Like the format's other errors, a missing argument is reported on argument #1.
lua_Integer FormatArg(lua_State* L, int* arg, int top) {
    if (*arg > top) FailArg(1, "format argument exceed");
    return luaL_checkinteger(L, (*arg)++);
}

void Seek(View& v, lua_Integer offset) {
    lua_Integer limit = v.end - v.origin;
    if (limit < 0) {
        v.pos = v.end;
        return;
    }
    if (offset < 0) offset = 0;
    if (offset > limit) offset = limit;
    v.pos = v.origin + offset;
}

int UnpackFormat(lua_State* L, View& v, int fmtIdx) {
    size_t fmtLen;
    const char* fmt = luaL_checklstring(L, fmtIdx, &fmtLen);
    int top = lua_gettop(L);
    int arg = fmtIdx + 1;
    const Options opt = CurrentState(L)->opt;
    int pushed = 0;
    for (size_t i = 0; i < fmtLen; ++i) {
        char c = fmt[i];
        if (c == ' ') continue;
        if (!lua_checkstack(L, 4)) Fail("too many results to unpack");
        if (c == '@') {
            lua_pushinteger(L, static_cast<lua_Integer>(v.pos - v.origin) + 1);
            ++pushed;
            continue;
        }
        if (c == '*') {
            lua_Integer n = FormatArg(L, &arg, top);
            // For a ten-byte view -1 becomes 10 and seeks to offset 9, the last byte; 0 and
            // anything below it count as 1.
            if (n < 0) n = (v.end - v.origin) + n + 1;
            Seek(v, (n < 1 ? 1 : n) - 1);
            continue;
        }
        if (c == '+') {
            lua_Integer n = FormatArg(L, &arg, top);
            Seek(v, (v.pos - v.origin) + n);
            continue;
        }
        // strchr also matches the terminating zero of the list, so a zero byte embedded in the
        // format needs its own test.
        if (!std::strchr("vdqscbfFijuxyIJUXYtSg", c) || c == '\0') FailArg(1, "invalid formater: '%c'", c);
        // Position letters were handled above and still work at the end of the data; a value
        // letter there yields a final nil and the rest of the format is ignored.
        if (v.pos >= v.end) {
            lua_pushnil(L);
            return pushed + 1;
        }
        uint64_t u = 0;
        const char* q = nullptr;
        switch (c) {
            case 'v':
            case 'b':
            case 'i':
            case 'j':
            case 'u':
            case 'I':
            case 'J':
            case 'U':
                q = ReadVarint(v.pos, v.end, &u);
                if (!q) Fail("invalid varint value at offset %zu", Off(v, v.pos));
                // The 32-bit letters keep only the low half before widening: for 'i' the varint
                // 2^64 - 1 is cut to 0xFFFFFFFF and sign-extended to -1. The zigzag letters map 3
                // to -2, and in the last branch only 'I' is pushed as signed.
                if (c == 'b')
                    lua_pushboolean(L, u != 0);
                else if (c == 'i')
                    PushInteger(L, opt, uint64_t(int64_t(int32_t(uint32_t(u)))), false);
                else if (c == 'j')
                    PushInteger(L, opt, uint64_t(int64_t(UnZigZag32(uint32_t(u)))), false);
                else if (c == 'u')
                    PushInteger(L, opt, uint32_t(u), true);
                else if (c == 'J')
                    PushInteger(L, opt, uint64_t(UnZigZag64(u)), false);
                else
                    PushInteger(L, opt, u, c != 'I');
                break;
            case 'd':
            case 'f':
            case 'x':
            case 'y': {
                uint32_t w;
                q = ReadFixed32(v.pos, v.end, &w);
                if (!q) Fail("invalid fixed32 value at offset %zu", Off(v, v.pos));
                if (c == 'f')
                    lua_pushnumber(L, BitsFloat(w));
                else if (c == 'y')
                    PushInteger(L, opt, uint64_t(int64_t(int32_t(w))), false);
                else
                    PushInteger(L, opt, w, true);
                break;
            }
            case 'q':
            case 'F':
            case 'X':
            case 'Y':
                q = ReadFixed64(v.pos, v.end, &u);
                if (!q) Fail("invalid fixed64 value at offset %zu", Off(v, v.pos));
                if (c == 'F')
                    lua_pushnumber(L, BitsDouble(u));
                else
                    PushInteger(L, opt, u, c != 'Y');
                break;
            case 's':
            case 't':
            case 'S': {
                uint64_t len;
                const char* s = ReadVarint(v.pos, v.end, &len);
                if (c == 's' && (!s || len > static_cast<uint64_t>(v.end - s)))
                    Fail("invalid bytes value at offset %zu", Off(v, v.pos));
                if (!s) Fail("invalid bytes length: 0 (at offset %zu)", Off(v, v.pos));
                if (len > static_cast<uint64_t>(v.end - s))
                    Fail("unfinished bytes (len %" PRIu64 " at offset %zu)", len, Off(v, s));
                lua_pushlstring(L, s, static_cast<size_t>(len));
                q = s + len;
                break;
            }
            case 'c': {
                lua_Integer n = FormatArg(L, &arg, top);
                if (n <= 0 || static_cast<uint64_t>(n) > static_cast<uint64_t>(v.end - v.pos))
                    Fail("invalid sub string at offset %zu", Off(v, v.pos));
                lua_pushlstring(L, v.pos, static_cast<size_t>(n));
                q = v.pos + n;
                break;
            }
            default:
                Fail("unknown type group (10)");
        }
        v.pos = q;
        ++pushed;
    }
    return pushed;
}

int SliceUnpack(lua_State* L) {
    // A slice passes its own current view, so its position carries over to the next unpack call,
    // even past values read before a failure; a string or buffer gets a temporary view that starts
    // at its first byte.
    if (Slice* s = TestSlice(L, 1)) return UnpackFormat(L, s->cur, 2);
    Data d = CheckData(L, 1);
    View v{d.p, d.p, d.p + d.n};
    return UnpackFormat(L, v, 2);
}

// The functions report errors by throwing, so they are registered through Guard. delete and __gc
// share one function, which must therefore cope with running twice on a slice.
const luaL_Reg kSliceMethods[] = {
    {"new", Guard<SliceNew>},       {"reset", Guard<SliceReset>}, {"delete", Guard<SliceDelete>},
    {"__gc", Guard<SliceDelete>},   {"__len", Guard<SliceLen>},   {"__tostring", Guard<SliceToString>},
    {"unpack", Guard<SliceUnpack>}, {"enter", Guard<SliceEnter>}, {"leave", Guard<SliceLeave>},
    {"level", Guard<SliceLevel>},   {"result", Guard<LuaResult>}, {"tohex", Guard<LuaToHex>},
    {"fromhex", Guard<LuaFromHex>}, {nullptr, nullptr},
};

// The slice points directly at the given memory without copying or anchoring it, so the caller
// must keep that memory alive while the slice is used. No bottom view is saved, which is why raw
// slices can be unpacked but not entered or left.
int UnsafeSliceImpl(lua_State* L) {
    void* p = lua_touserdata(L, 1);
    if (!p) FailArg(1, "userdata expected, got %s", luaL_typename(L, 1));
    auto n = static_cast<size_t>(luaL_checkinteger(L, 2));
    Slice* s = PushSlice(L);
    const char* c = static_cast<const char*>(p);
    s->cur = View{c, c, c + n};
    s->raw = true;
    return 1;
}

}  // namespace

int UnsafeSlice(lua_State* L) {
    return Guard<UnsafeSliceImpl>(L);
}

}  // namespace binding::pb

extern "C" int luaopen_pb_slice(lua_State* L) {
    using namespace binding::pb;
    return OpenClass(L, kSliceName, kSliceMethods, Guard<SliceCall>);
}
