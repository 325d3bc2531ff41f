// Current-state handling, errors, integer forms and data arguments of the pb module.
#include "binding/pb/state.h"

#include <atomic>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <new>

namespace binding::pb {

const char* const kStateName = "pb.State";
const char* const kBufferName = "pb.Buffer";
const char* const kSliceName = "pb.Slice";

namespace {

char currentKey;  // registry key (its address) of the current state
std::mutex globalMutex;
std::shared_ptr<Database> globalDb;  // the database loaded most recently, by any state

// The first vsnprintf uses up the copy, leaving ap unread for a second pass when the text does not
// fit. A 255-character result fits with its terminator; one of 256 takes the second pass into a
// string of 257, cut back to 256 afterwards.
std::string Format(const char* fmt, va_list ap) {
    char small[256];
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) return fmt;
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::string s(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(s.data(), s.size(), fmt, ap);
    s.resize(static_cast<size_t>(n));
    return s;
}

int LuaStateFn(lua_State* L);

}  // namespace

void EnsureStateMeta(lua_State* L) {
    if (luaL_newmetatable(L, kStateName)) {
        lua_pushcfunction(L, StateGc);
        lua_setfield(L, -2, "__gc");
        lua_pushvalue(L, -1);
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, LuaStateFn);
        lua_setfield(L, -2, "setdefault");
    }
    lua_pop(L, 1);
}

namespace {

State* TestState(lua_State* L, int idx) {
    void* p = lua_touserdata(L, idx);
    if (!p || !lua_getmetatable(L, idx)) return nullptr;
    lua_getfield(L, LUA_REGISTRYINDEX, kStateName);
    bool same = lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    return same ? static_cast<State*>(p) : nullptr;
}

// pb.state([s]) and State:setdefault().
int LuaStateImpl(lua_State* L) {
    int n = lua_gettop(L);
    if (n == 0) {
        PushState(L);
        return 1;
    }
    if (lua_isnil(L, 1)) {
        PushState(L);
        // The old state was pushed first and is returned; with the registry entry gone, the next
        // PushState creates a fresh one.
        SetCurrent(L, 1);  // arg 1 is nil: detach
        return 1;
    }
    if (!TestState(L, 1)) FailArg(1, "pb.State expected, got %s", luaL_typename(L, 1));
    // The registry is read directly rather than through PushState, which would create a state just
    // to have it replaced. The previous state, or nil if there was none, stays on the stack as the
    // result.
    lua_pushlightuserdata(L, &currentKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    SetCurrent(L, 1);
    return 1;
}

int LuaStateFn(lua_State* L) {
    return Guard<LuaStateImpl>(L);
}

}  // namespace

// Does not return: CheckInteger's switch counts on the throw to end its failing cases without a
// break.
void Fail(const char* fmt, ...) {
    Error e;
    va_list ap;
    va_start(ap, fmt);
    e.message = Format(fmt, ap);
    va_end(ap);
    throw e;
}

void FailArg(int arg, const char* fmt, ...) {
    Error e;
    va_list ap;
    va_start(ap, fmt);
    e.message = Format(fmt, ap);
    va_end(ap);
    e.arg = arg;
    throw e;
}

// ---- States --------------------------------------------------------------------------------

uint64_t NextStateId() {
    // Starting at 1 keeps ids clear of 0, which marks an unbuilt NameIndex; the counter is atomic
    // because states on different threads can share it.
    static std::atomic<uint64_t> next{1};
    return next++;
}

void MakeGlobal(State* s) {
    std::lock_guard lock(globalMutex);
    globalDb = s->own;
}
// The returned shared_ptr keeps the database alive for the caller even if another state replaces
// or drops globalDb right after the lock is released.
std::shared_ptr<Database> GlobalDatabase() {
    std::lock_guard lock(globalMutex);
    return globalDb;
}

int StateGc(lua_State* L) {
    auto* s = static_cast<State*>(lua_touserdata(L, 1));
    if (!s) return 0;
    {
        // The global reference would otherwise keep this state's database alive after the state is
        // gone. s->own still holds it here, so if this was the last user the database is freed
        // later, outside the lock.
        std::lock_guard lock(globalMutex);
        if (globalDb == s->own) globalDb.reset();
    }
    s->scratch.Free();
    s->~State();
    return 0;
}

State* NewState(lua_State* L) {
    EnsureStateMeta(L);
    void* mem = lua_newuserdata(L, sizeof(State));
    State* s = new (mem) State();
    luaL_getmetatable(L, kStateName);
    lua_setmetatable(L, -2);
    // The environment table ties the kEnv tables to the userdata, so they stay reachable as long
    // as the state does. The loop relies on the constants between its bounds being consecutive.
    lua_createtable(L, 6, 0);
    for (int i = kEnvDecodeHooks; i <= kEnvDefaults; ++i) {
        lua_newtable(L);
        lua_rawseti(L, -2, i);
    }
    lua_newtable(L);
    lua_rawseti(L, -2, kEnvNames);
    lua_setfenv(L, -2);
    return s;
}

State* PushState(lua_State* L) {
    lua_pushlightuserdata(L, &currentKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (auto* s = static_cast<State*>(lua_touserdata(L, -1))) return s;
    lua_pop(L, 1);
    State* s = NewState(L);
    lua_pushlightuserdata(L, &currentKey);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return s;
}

// The pointer outlives the pop because the registry still refers to the state; once SetCurrent
// installs another one, that reference is gone.
State* CurrentState(lua_State* L) {
    State* s = PushState(L);
    lua_pop(L, 1);
    return s;
}

void SetCurrent(lua_State* L, int idx) {
    // A negative index is made absolute before the key is pushed, since that push would shift what
    // it refers to: with three values on the stack, -1 becomes 3.
    idx = idx < 0 ? lua_gettop(L) + idx + 1 : idx;
    lua_pushlightuserdata(L, &currentKey);
    if (lua_isnil(L, idx))
        lua_pushnil(L);
    else
        lua_pushvalue(L, idx);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// ---- Integers ------------------------------------------------------------------------------

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Integer text that Lua does not read as a number: a run of '#', '+', '-' (each '-' flips the
// sign), then decimal or 0x-hex digits; no digits read as 0 ("", "#", "0x"), and the arithmetic
// wraps modulo 2^64.
bool ParseHashInteger(const char* s, size_t n, uint64_t* out) {
    size_t i = 0;
    bool negative = false;
    while (i < n && (s[i] == '#' || s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') negative = !negative;
        ++i;
    }
    uint64_t v = 0;
    if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        i += 2;
        for (; i < n; ++i) {
            int d = HexDigit(s[i]);
            if (d < 0) return false;
            v = v * 16 + static_cast<uint64_t>(d);
        }
    } else {
        for (; i < n; ++i) {
            if (s[i] < '0' || s[i] > '9') return false;
            v = v * 10 + static_cast<uint64_t>(s[i] - '0');
        }
    }
    *out = negative ? ~v + 1 : v;
    return true;
}

IntStatus FromDouble(double d, uint64_t* out) {
    // Written as a negated range test so that NaN fails too. 2^63 itself is excluded because
    // int64_t cannot hold it, while the cast cuts fractions toward zero: 2.7 gives 2 and -2.7
    // gives -2.
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return IntStatus::kNoInteger;
    *out = static_cast<uint64_t>(static_cast<int64_t>(d));
    return IntStatus::kOk;
}

}  // namespace

IntStatus ToInteger(lua_State* L, int idx, uint64_t* out) {
    // Numbers, and strings Lua reads as numbers, in one call; '#'-strings never read as numbers.
    int isNumber = 0;
    double d = lua_tonumberx(L, idx, &isNumber);
    // A plain digit string counts as a number here, so values of 2^63 and above are refused unless
    // written with '#', which sends them to ParseHashInteger with all 64 bits.
    if (isNumber) return FromDouble(d, out);
    int t = lua_type(L, idx);
    if (t == LUA_TNUMBER) return FromDouble(lua_tonumber(L, idx), out);
    if (t != LUA_TSTRING) return IntStatus::kBadType;
    size_t n;
    const char* s = lua_tolstring(L, idx, &n);
    if (n && s[0] != '#' && lua_isnumber(L, idx)) return FromDouble(lua_tonumber(L, idx), out);
    return ParseHashInteger(s, n, out) ? IntStatus::kOk : IntStatus::kBadString;
}

uint64_t CheckInteger(lua_State* L, int idx) {
    uint64_t v = 0;
    switch (ToInteger(L, idx, &v)) {
        case IntStatus::kOk:
            break;
        case IntStatus::kNoInteger:
            Fail("number has no integer representation");
        case IntStatus::kBadString:
            Fail("integer format error: '%s'", lua_tostring(L, idx));
        case IntStatus::kBadType:
            FailArg(idx, "number/string expected, got %s", luaL_typename(L, idx));
    }
    return v;
}

void PushInteger(lua_State* L, const Options& opt, uint64_t v, bool isUnsigned) {
    auto s = static_cast<int64_t>(v);
    if (opt.int64 == Int64Mode::kNumber) {
        lua_pushnumber(L, static_cast<lua_Number>(s));
        return;
    }
    // Signed values from -2^31 up to 2^32 - 1 go out as plain numbers, so both 32-bit ranges do
    // without text. 4294967296 becomes "#4294967296" and -2147483649 becomes "#-2147483649", or
    // "#-0x80000001" in hex mode; ParseHashInteger reads these forms back.
    bool inRange = isUnsigned ? v <= 0xFFFFFFFFu : (s >= INT32_MIN && s <= int64_t(UINT32_MAX));
    if (inRange) {
        lua_pushnumber(L, isUnsigned ? static_cast<lua_Number>(v) : static_cast<lua_Number>(s));
        return;
    }
    bool negative = !isUnsigned && s < 0;
    uint64_t mag = negative ? ~v + 1 : v;
    char buf[32];
    int n = opt.int64 == Int64Mode::kHexString
                ? std::snprintf(buf, sizeof buf, "#%s0x%" PRIX64, negative ? "-" : "", mag)
                : std::snprintf(buf, sizeof buf, "#%s%" PRIu64, negative ? "-" : "", mag);
    lua_pushlstring(L, buf, static_cast<size_t>(n));
}

// ---- Data ----------------------------------------------------------------------------------

namespace {
// An object is recognised by comparing its metatable with the registered one, so userdata of
// another class is rejected. The lua_type test rules out light userdata, which lua_touserdata
// accepts.
void* TestUdata(lua_State* L, int idx, const char* name) {
    void* p = lua_touserdata(L, idx);
    if (!p || lua_type(L, idx) != LUA_TUSERDATA || !lua_getmetatable(L, idx)) return nullptr;
    lua_getfield(L, LUA_REGISTRYINDEX, name);
    bool same = lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    return same ? p : nullptr;
}
}  // namespace

Buffer* TestBuffer(lua_State* L, int idx) {
    return static_cast<Buffer*>(TestUdata(L, idx, kBufferName));
}
Slice* TestSlice(lua_State* L, int idx) {
    return static_cast<Slice*>(TestUdata(L, idx, kSliceName));
}

// Gives a borrowed pointer, not a copy: it holds only while the value is alive and, for a buffer
// or slice, unchanged. Numbers are refused because lua_type is tested before lua_tolstring could
// convert them.
bool ToData(lua_State* L, int idx, Data* out) {
    int t = lua_type(L, idx);
    if (t == LUA_TSTRING) {
        out->p = lua_tolstring(L, idx, &out->n);
        out->origin = out->p;
        return true;
    }
    if (t != LUA_TUSERDATA) return false;
    if (Buffer* b = TestBuffer(L, idx)) {
        out->p = b->bytes.data ? b->bytes.data : "";
        out->n = b->bytes.size;
        out->origin = out->p;
        return true;
    }
    if (Slice* s = TestSlice(L, idx)) {
        out->p = s->cur.pos;
        out->n = s->cur.pos < s->cur.end ? static_cast<size_t>(s->cur.end - s->cur.pos) : 0;
        out->origin = s->cur.origin <= s->cur.pos ? s->cur.origin : s->cur.pos;
        return true;
    }
    return false;
}

Data CheckData(lua_State* L, int idx) {
    Data d;
    if (!ToData(L, idx, &d)) FailArg(idx, "string/buffer/slice expected, got %s", luaL_typename(L, idx));
    return d;
}

Type* LookupType(State* s, const char* name, size_t len) {
    // The empty check comes first because name[0] is read next. The table is keyed with the
    // leading dot, so "Foo.Bar" is looked up as ".Foo.Bar"; the thread_local string keeps its
    // capacity between calls.
    if (len == 0) return nullptr;
    Database* db = s->Types();
    if (name[0] == '.') return db->Find(std::string_view(name, len));
    thread_local std::string key;
    key.assign(1, '.');
    key.append(name, len);
    return db->Find(key);
}

Type* FindType(lua_State* L, State* s, int idx) {
    Data d = CheckData(L, idx);
    return LookupType(s, d.p, d.n);
}

Type* CheckType(lua_State* L, State* s, int idx) {
    Data d = CheckData(L, idx);
    Type* t = LookupType(s, d.p, d.n);
    if (!t) FailArg(idx, "type '%.*s' does not exists", static_cast<int>(d.n), d.p);
    return t;
}

// Turns Lua's 1-based inclusive range into a zero-based begin and an exclusive end, with begin <=
// end <= len. With len 10, the range 3, -2 becomes i = 3 and j = 9, giving begin 2 and end 9; a
// start of 11 gives the empty range 0, 0.
void Range(lua_State* L, int iIdx, size_t len, size_t* begin, size_t* end) {
    auto rel = [len](lua_Integer v) -> lua_Integer {
        if (v < 0) v = static_cast<lua_Integer>(len) + v + 1;
        return v < 0 ? 0 : v;
    };
    lua_Integer i = rel(luaL_optinteger(L, iIdx, 1));
    lua_Integer j = rel(luaL_optinteger(L, iIdx + 1, static_cast<lua_Integer>(len)));
    if (i < 1) i = 1;
    if (j > static_cast<lua_Integer>(len)) j = static_cast<lua_Integer>(len);
    if (i > j) {
        *begin = *end = 0;
        return;
    }
    *begin = static_cast<size_t>(i - 1);
    *end = static_cast<size_t>(j);
}

void PushHex(lua_State* L, const char* p, size_t n) {
    static const char digits[] = "0123456789ABCDEF";
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (size_t i = 0; i < n; ++i) {
        if (i) luaL_addchar(&b, ' ');
        auto c = static_cast<uint8_t>(p[i]);
        luaL_addchar(&b, digits[c >> 4]);
        luaL_addchar(&b, digits[c & 15]);
    }
    luaL_pushresult(&b);
}

void PushFromHex(lua_State* L, const char* p, size_t n) {
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    // high holds the first digit of a pair, or -1 between pairs. Other characters are skipped even
    // inside a pair, so "0A FF" and "0AF F" give the same two bytes, and a last unpaired digit
    // adds nothing.
    int high = -1;
    for (size_t i = 0; i < n; ++i) {
        int d = HexDigit(p[i]);
        if (d < 0) continue;
        if (high < 0) {
            high = d;
        } else {
            luaL_addchar(&b, static_cast<char>(high << 4 | d));
            high = -1;
        }
    }
    luaL_pushresult(&b);
}

int LuaState(lua_State* L) {
    return LuaStateFn(L);
}

}  // namespace binding::pb
