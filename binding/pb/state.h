// Per-VM state of the pb module (types, options, hooks, defaults) and the helpers every pb
// function shares: errors, integer conversions and data arguments.
#pragma once

#include <cstdint>
#include <exception>
#include <lua.hpp>
#include <memory>
#include <string>
#include <vector>

#include "binding/pb/schema.h"
#include "binding/pb/wire.h"

namespace binding::pb {

// ---- Errors: thrown inside, raised as Lua errors by Guard ---------------------------------

struct Error : std::exception {
    std::string message;
    int arg = 0;  // > 0: an argument error on that argument
    const char* what() const noexcept override { return message.c_str(); }
};

[[noreturn]] void Fail(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void FailArg(int arg, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Runs F; a pb::Error or std::exception becomes a Lua error once no C++ object is alive.
template <lua_CFunction F>
int Guard(lua_State* L) {
    int arg = 0;
    try {
        return F(L);
    } catch (const Error& e) {
        arg = e.arg;
        lua_pushstring(L, e.what());
    } catch (const std::exception& e) {
        lua_pushstring(L, e.what());
    }
    if (arg > 0) return luaL_argerror(L, arg, lua_tostring(L, -1));
    return lua_error(L);
}

// ---- Options and state --------------------------------------------------------------------

enum class DefaultMode : uint8_t { kAuto, kUse, kMetatable, kNone };
enum class Int64Mode : uint8_t { kNumber, kString, kHexString };

struct Options {
    bool enumAsName = true;
    Int64Mode int64 = Int64Mode::kNumber;
    DefaultMode defaults = DefaultMode::kAuto;
    bool decodeDefaultArray = false;
    bool decodeDefaultMessage = false;
    bool encodeDefaultValues = false;
    bool encodeOrder = false;
    bool enableHooks = false;
    bool enableEncHooks = false;

    DefaultMode Effective(const Type* t) const {
        if (defaults != DefaultMode::kAuto) return defaults;
        return t->proto3 ? DefaultMode::kUse : DefaultMode::kNone;
    }
};

uint64_t NextStateId();

// Slots of a state's environment table (the userdata's fenv).
// kEnvNames keeps, per type, the interned field-name strings its NameIndex is keyed by.
enum EnvSlot { kEnvDecodeHooks = 1, kEnvEncodeHooks, kEnvDefaults, kEnvArrayMt, kEnvMapMt, kEnvNames };

struct State {
    uint64_t id = NextStateId();  // never reused, unlike addresses
    // Shared, so that a state viewing this database as the global one keeps it alive.
    std::shared_ptr<Database> own = std::make_shared<Database>();
    Database& db = *own;
    Options opt;
    Bytes scratch;
    bool scratchBusy = false;
    bool useGlobal = false;
    bool arrayEnabled = false;
    bool mapEnabled = false;
    std::shared_ptr<Database> globalView;  // the global database when "global" was chosen

    Database* Types() { return useGlobal && globalView ? globalView.get() : &db; }
};

extern const char* const kStateName;
extern const char* const kBufferName;
extern const char* const kSliceName;

// The current state, created on demand; PushState also leaves its userdata on the stack.
State* CurrentState(lua_State* L);
State* PushState(lua_State* L);
State* NewState(lua_State* L);           // pushes a fresh, detached state
void SetCurrent(lua_State* L, int idx);  // idx: a state userdata or nil
void MakeGlobal(State* s);
std::shared_ptr<Database> GlobalDatabase();
int StateGc(lua_State* L);

// ---- Integers ------------------------------------------------------------------------------

enum class IntStatus { kOk, kNoInteger, kBadString, kBadType };

// Reads a number, a numeric string or a '#'-string as a 64-bit pattern.
IntStatus ToInteger(lua_State* L, int idx, uint64_t* out);
// ToInteger that raises the errors of the conversion functions.
uint64_t CheckInteger(lua_State* L, int idx);
void PushInteger(lua_State* L, const Options& opt, uint64_t v, bool isUnsigned);

// ---- Data arguments ------------------------------------------------------------------------

struct Data {
    const char* p = "";
    size_t n = 0;
    const char* origin = "";  // error offsets count from here
};

struct View {
    const char* origin;
    const char* pos;
    const char* end;
};

struct Buffer {
    Bytes bytes;
};

struct Slice {
    View cur{"", "", ""};
    std::vector<View> saved;  // saved[0] is the base view; the depth is saved.size()
    int ref = LUA_NOREF;      // the data kept alive
    bool raw = false;
};

Buffer* TestBuffer(lua_State* L, int idx);
Slice* TestSlice(lua_State* L, int idx);
bool ToData(lua_State* L, int idx, Data* out);
Data CheckData(lua_State* L, int idx);  // raises "string/buffer/slice expected, got T"

// A type named by argument idx (data checked the same way): nullptr when unknown.
Type* FindType(lua_State* L, State* s, int idx);
// FindType that raises "type '<name>' does not exists".
Type* CheckType(lua_State* L, State* s, int idx);
Type* LookupType(State* s, const char* name, size_t len);

// 1-based inclusive range rules; returns the selected [begin, end) of the data.
void Range(lua_State* L, int iIdx, size_t len, size_t* begin, size_t* end);

void PushHex(lua_State* L, const char* p, size_t n);
void PushFromHex(lua_State* L, const char* p, size_t n);

}  // namespace binding::pb

namespace binding::pb {
int LuaState(lua_State* L);          // pb.state and State:setdefault
void EnsureStateMeta(lua_State* L);  // registers the "pb.State" metatable once
}  // namespace binding::pb

namespace binding::pb {
// pb.tohex, pb.fromhex, pb.result (data [, i [, j]]), shared with buffers and slices.
int LuaToHex(lua_State* L);
int LuaFromHex(lua_State* L);
int LuaResult(lua_State* L);
// A new table holding the given functions (entries with a null function are skipped).
void PushFunctions(lua_State* L, const luaL_Reg* fns);
int UnsafeSlice(lua_State* L);
}  // namespace binding::pb

namespace binding::pb {
int OpenClass(lua_State* L, const char* name, const luaL_Reg* methods, lua_CFunction call);
}  // namespace binding::pb
