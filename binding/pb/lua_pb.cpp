// The pb and pb.unsafe modules: schema loading, reflection, options, hooks and the codec calls.
#include "binding/pb/lua_pb.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "binding/pb/codec.h"

namespace binding::pb {

namespace {

// ---- Scratch output ------------------------------------------------------------------------

// The state's scratch buffer when free, else (a hook encoding inside an encode) a private one.
class Output {
  public:
    // Claims the scratch buffer by setting its busy flag. Only the length is reset, so storage
    // from earlier calls is reused.
    explicit Output(State* s) : s_(s) {
        if (!s->scratchBusy) {
            s->scratchBusy = true;
            s->scratch.size = 0;
            bytes_ = &s->scratch;
        } else {
            bytes_ = &own_;
        }
    }
    // Runs on exceptions too, so a failed encode gives the scratch buffer back. Only a private
    // buffer is freed; the scratch storage stays with the state.
    ~Output() {
        if (bytes_ == &s_->scratch)
            s_->scratchBusy = false;
        else
            own_.Free();
    }
    // A copy would release the same buffer twice.
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    Bytes* bytes() { return bytes_; }

  private:
    State* s_;
    Bytes own_;
    // Points at either the state's scratch or own_; the destructor compares it to tell which.
    Bytes* bytes_;
};

// ---- Loading -------------------------------------------------------------------------------

// `skipped`: bytes of the underlying data before p, which the reported position counts.
int LoadBytes(lua_State* L, const char* p, size_t n, size_t skipped = 0) {
    State* s = CurrentState(L);
    // Loading goes into the state's own database, even when lookups use the global one. MakeGlobal
    // runs only after a successful load.
    LoadResult r = s->db.Load(p, n);
    if (r.ok) MakeGlobal(s);
    lua_pushboolean(L, r.ok);
    // With 4 skipped bytes and a loader position of 10, the script sees 14.
    lua_pushinteger(L, static_cast<lua_Integer>(r.pos + skipped));
    return 2;
}

int Load(lua_State* L) {
    Data d = CheckData(L, 1);
    // For data that starts partway into a larger string, the distance from origin makes the
    // reported position count from that string's start.
    return LoadBytes(L, d.p, d.n, static_cast<size_t>(d.p - d.origin));
}

int PushOpenError(lua_State* L, const char* path) {
    // Saved first, because the Lua calls below may change errno.
    int e = errno;
    lua_pushnil(L);
    lua_pushfstring(L, "%s: %s", path, std::strerror(e));
    lua_pushinteger(L, e);
    return 3;
}

int LoadFile(lua_State* L) {
    const char* path = luaL_checkstring(L, 1);
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return PushOpenError(L, path);
    std::string bytes;
    char chunk[8192];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
    bool failed = std::ferror(f);
    std::fclose(f);
    if (failed) return PushOpenError(L, path);
    return LoadBytes(L, bytes.data(), bytes.size());
}

// ---- Clearing ------------------------------------------------------------------------------

void FreshMeta(lua_State* L, int env, int slot) {
    lua_newtable(L);
    // The table becomes its own __index, so fields a script adds to it show through every table
    // that has it as metatable.
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    lua_rawseti(L, env, slot);
}

void DropDefaults(lua_State* L, int env, Type* t) {
    lua_rawgeti(L, env, kEnvDefaults);
    // Both entries go together: a template left behind would keep serving values from the dropped
    // defaults table.
    for (void* key : {static_cast<void*>(t), TemplateKey(t)}) {
        lua_pushlightuserdata(L, key);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

int Clear(lua_State* L) {
    // Fixing the stack at two slots puts the state userdata at 3 and its environment at 4, the
    // indexes used below.
    lua_settop(L, 2);
    State* s = PushState(L);
    lua_getfenv(L, 3);
    int env = 4;
    if (lua_isnil(L, 1)) {
        s->db.Clear();
        // The slots from kEnvDecodeHooks through kEnvDefaults get new empty tables, since their
        // entries are keyed by the addresses of types that were just cleared.
        for (int slot = kEnvDecodeHooks; slot <= kEnvDefaults; ++slot) {
            lua_newtable(L);
            lua_rawseti(L, env, slot);
        }
        // An enabled metatable is replaced by a new one, which drops whatever the script had put
        // in it.
        if (s->arrayEnabled) FreshMeta(L, env, kEnvArrayMt);
        if (s->mapEnabled) FreshMeta(L, env, kEnvMapMt);
        return 0;
    }
    Data d = CheckData(L, 1);
    // Clearing acts on the state's own database, whatever the lookup switch says.
    bool useGlobal = s->useGlobal;
    s->useGlobal = false;
    Type* t = LookupType(s, d.p, d.n);
    // Restored before the early return below, so an unknown type name does not leave the switch
    // changed.
    s->useGlobal = useGlobal;
    if (!t) return 0;
    if (lua_isnil(L, 2)) {
        s->db.ClearType(t);
    } else {
        Field* f = nullptr;
        // lua_isnumber also accepts numeric strings, so "3" selects field number 3 and not a field
        // named "3".
        if (lua_type(L, 2) == LUA_TNUMBER || lua_isnumber(L, 2)) {
            f = t->FindNumber(static_cast<int64_t>(lua_tonumber(L, 2)));
        } else if (lua_type(L, 2) == LUA_TSTRING) {
            size_t n;
            const char* k = lua_tolstring(L, 2, &n);
            f = t->FindName(std::string_view(k, n));
        }
        if (!f) return 0;
        s->db.ClearField(t, f);
    }
    // The cached defaults may still hold a cleared field, so they are dropped, to be built again
    // on next use. Hooks set for the type stay in place on this path.
    DropDefaults(L, env, t);
    return 0;
}

// ---- Codec calls ---------------------------------------------------------------------------

int Encode(lua_State* L) {
    int given = lua_type(L, 2);  // before settop, so that a missing table reads "no value"
    // Exactly three slots, so that PushState leaves the state at 4, the index passed to BeginCall.
    lua_settop(L, 3);
    State* s = PushState(L);
    Type* t = CheckType(L, s, 1);
    if (given != LUA_TTABLE) FailArg(2, "table expected, got %s", lua_typename(L, given));
    Buffer* buf = TestBuffer(L, 3);
    Call c;
    BeginCall(L, s, 4, &c);
    Database* db = s->Types();
    BusyGuard busy(db);
    // With a buffer as third argument the bytes go straight into it and the buffer itself is
    // returned. The scratch buffer is not claimed.
    if (buf) {
        Encoder(c, &buf->bytes).Top(t, 2, true);
        lua_pushvalue(L, 3);
        return 1;
    }
    // Declared after the type and argument checks, and alive until the result string has been
    // made, because its bytes may be the shared scratch.
    Output out(s);
    Encoder(c, out.bytes()).Top(t, 2, true);
    // data can be null when nothing was written, so an empty literal stands in for it.
    lua_pushlstring(L, out.bytes()->data ? out.bytes()->data : "", out.bytes()->size);
    return 1;
}

// Keeps decode input alive and still: a slice's string is anchored on the stack, and a buffer
// (which a hook could change) is copied when hooks may run.
void AnchorInput(lua_State* L, int idx, const Call& c, Data* d) {
    // Pushing the referenced string keeps it reachable for the whole call, even if a hook drops
    // the slice. This can leave an extra value on the stack, so callers must not assume a fixed
    // top.
    if (Slice* sl = TestSlice(L, idx)) {
        if (sl->ref != LUA_NOREF && sl->ref != LUA_REFNIL) lua_rawgeti(L, LUA_REGISTRYINDEX, sl->ref);
    } else if (TestBuffer(L, idx) && c.decHooks) {
        // The copy becomes the new origin as well, so that offsets are still measured within one
        // block of memory.
        lua_pushlstring(L, d->p, d->n);
        size_t n;
        d->p = lua_tolstring(L, -1, &n);
        d->origin = d->p;
    }
}

// Shared by the checked and the raw-pointer decode. A dataIdx of 0 means there is no Lua value to
// anchor.
int DecodeData(lua_State* L, int typeIdx, int dataIdx, Data d, int tblIdx, int stateIdx, State* s) {
    Type* t = CheckType(L, s, typeIdx);
    Call c;
    BeginCall(L, s, stateIdx, &c);
    // Must follow BeginCall, which determines c.decHooks, and precede the Decoder, which keeps
    // d.origin.
    if (dataIdx) AnchorInput(L, dataIdx, c, &d);
    Database* db = s->Types();
    BusyGuard busy(db);
    Decoder dec(c, d.origin);
    // A table given by the caller is filled in place; otherwise a new one is prepared according to
    // the default mode.
    if (lua_istable(L, tblIdx))
        lua_pushvalue(L, tblIdx);
    else
        dec.NewTable(t);
    // The target index is taken from the top because anchoring may have pushed a value below the
    // table.
    dec.Message(t, d.p, d.p + d.n, lua_gettop(L));
    // Works on the value on top, so it has to run while the decoded table is still there; what it
    // leaves is the result.
    dec.Hook(t);
    return 1;
}

int Decode(lua_State* L) {
    lua_settop(L, 3);
    Data d;
    // Nil data skips the check and passes index 0, so decoding runs on a default-constructed Data.
    if (!lua_isnil(L, 2)) d = CheckData(L, 2);
    State* s = PushState(L);
    return DecodeData(L, 1, lua_isnil(L, 2) ? 0 : 2, d, 3, 4, s);
}

int Pack(lua_State* L) {
    // Counted before the state is pushed, so the userdata is not taken for one more value to pack.
    int top = lua_gettop(L);
    State* s = PushState(L);
    int stateIdx = lua_gettop(L);
    Type* t = CheckType(L, s, 1);
    Buffer* buf = TestBuffer(L, 2);
    int first = buf ? 3 : 2;
    Call c;
    BeginCall(L, s, stateIdx, &c);
    Database* db = s->Types();
    BusyGuard busy(db);
    Output out(s);
    Encoder enc(c, buf ? &buf->bytes : out.bytes());
    for (int i = first; i <= top; ++i) {
        // Values match fields by position in t->sorted. In pack(type, 1, nil, "x") the first and
        // third sorted fields are written and the second is skipped.
        size_t k = static_cast<size_t>(i - first);
        // Values beyond the last field are ignored. The size is read again in each round, since
        // encoding a field can run a hook.
        if (k >= t->sorted.size()) break;
        if (!lua_isnil(L, i)) enc.Field(t->sorted[k], i);
    }
    if (buf) {
        if (top >= 3)
            lua_pushvalue(L, 3);
        else
            lua_pushnil(L);
        return 1;
    }
    lua_pushlstring(L, out.bytes()->data ? out.bytes()->data : "", out.bytes()->size);
    return 1;
}

int Unpack(lua_State* L) {
    Data d = CheckData(L, 2);
    lua_settop(L, 2);
    State* s = PushState(L);
    Type* t = CheckType(L, s, 1);
    Call c;
    BeginCall(L, s, 3, &c);
    AnchorInput(L, 2, c, &d);
    Database* db = s->Types();
    BusyGuard busy(db);
    // The final argument marks the top-level message as read for unpack; tmp is only a lookup
    // table for the loop below and is never returned.
    Decoder dec(c, d.origin, true);
    lua_newtable(L);
    int tmp = lua_gettop(L);
    dec.Message(t, d.p, d.p + d.n, tmp);
    DefaultMode mode = c.opt.Effective(t);
    // Only these two modes fill in absent fields; in the others an absent field comes back as nil.
    bool defaults = mode == DefaultMode::kUse || mode == DefaultMode::kMetatable;
    size_t n = t->sorted.size();
    // The loop leaves one value per field on the stack, plus a few working slots, which can exceed
    // what Lua reserves for a C function.
    if (!lua_checkstack(L, static_cast<int>(n) + 8)) Fail("too many fields to unpack");
    for (size_t i = 0; i < n; ++i) {
        // n was fixed before the loop and is also the number of results, so a list that has become
        // shorter is padded with nil.
        if (i >= t->sorted.size()) {
            lua_pushnil(L);
            continue;
        }
        Field* f = t->sorted[i];
        lua_pushlstring(L, f->name.data(), f->name.size());
        lua_rawget(L, tmp);
        // Either the decoded value or the nil stays on the stack as this field's result. Past this
        // line the nil is popped and exactly one value must replace it.
        if (!lua_isnil(L, -1) || !defaults) continue;
        lua_pop(L, 1);
        if (f->type == kTMessage) {
            // An absent message field gets a new table of its type, but only while the referenced
            // type is known and live.
            if (f->ref && f->ref->live)
                dec.NewTable(f->ref);
            else
                lua_pushnil(L);
        } else if (!PushFieldDefault(c, f)) {
            // PushFieldDefault pushes nothing when it returns false, so nil keeps the results
            // aligned with the fields.
            lua_pushnil(L);
        }
    }
    return static_cast<int>(n);
}

// ---- Reflection ----------------------------------------------------------------------------

int PushTypeInfo(lua_State* L, Type* t) {
    lua_pushlstring(L, t->name.data(), t->name.size());
    std::string_view base = t->Basename();
    lua_pushlstring(L, base.data(), base.size());
    lua_pushstring(L, t->KindName());
    return 3;
}

int TypesIter(lua_State* L) {
    State* s = CurrentState(L);
    Database* db = s->Types();
    Type* t;
    // The loop keeps no state of its own: the previous type's name is the control value, and the
    // database finds the one after it. Returning nothing ends the loop.
    if (lua_isnoneornil(L, 2)) {
        t = db->First();
    } else {
        size_t n;
        const char* name = luaL_checklstring(L, 2, &n);
        t = db->Next(std::string_view(name, n));
    }
    return t ? PushTypeInfo(L, t) : 0;
}

int Types(lua_State* L) {
    lua_pushcfunction(L, Guard<TypesIter>);
    lua_pushnil(L);
    lua_pushnil(L);
    return 3;
}

int TypeInfo(lua_State* L) {
    Type* t = FindType(L, CurrentState(L), 1);
    return t ? PushTypeInfo(L, t) : 0;
}

int PushFieldInfo(lua_State* L, Type* t, Field* f) {
    lua_pushlstring(L, f->name.data(), f->name.size());
    lua_pushinteger(L, f->number);
    // The third result depends on the owner: a value of an enum reports the enum's own name, a
    // message or enum field its referenced type, and other fields the scalar type name.
    if (t->kind == Kind::kEnum)
        lua_pushlstring(L, t->name.data(), t->name.size());
    else if ((f->type == kTMessage || f->type == kTEnum) && f->ref)
        lua_pushlstring(L, f->ref->name.data(), f->ref->name.size());
    else
        lua_pushstring(L, FieldTypeName(f->type));
    if (f->hasDefault)
        lua_pushlstring(L, f->defaultValue.data(), f->defaultValue.size());
    else
        lua_pushnil(L);
    // packed is tested first, so a repeated field that is also packed reports "packed".
    lua_pushstring(L, f->packed ? "packed" : f->repeated ? "repeated" : "optional");
    // Fields outside a oneof return five values; oneof members add the oneof's name and index for
    // seven.
    if (f->oneofIndex < 0) return 5;
    // An index without a known oneof still returns seven values, with nil for the name.
    if (static_cast<size_t>(f->oneofIndex) < t->oneofs.size())
        lua_pushstring(L, t->oneofs[static_cast<size_t>(f->oneofIndex)].c_str());
    else
        lua_pushnil(L);
    lua_pushinteger(L, f->oneofIndex);
    return 7;
}

// A number, or a string Lua reads as one, selects by number; any other data by name.
Field* FieldByKey(lua_State* L, Type* t, int idx) {
    if (lua_type(L, idx) == LUA_TNUMBER || lua_isnumber(L, idx))
        return t->FindNumber(static_cast<int64_t>(lua_tonumber(L, idx)));
    Data d = CheckData(L, idx);
    return t->FindName(std::string_view(d.p, d.n));
}

int FieldInfo(lua_State* L) {
    Type* t = FindType(L, CurrentState(L), 1);
    if (!t) return 0;
    Field* f = FieldByKey(L, t, 2);
    return f ? PushFieldInfo(L, t, f) : 0;
}

int FieldsIter(lua_State* L) {
    Type* t = FindType(L, CurrentState(L), 1);
    if (!t || t->sorted.empty()) return 0;
    size_t next = 0;
    if (!lua_isnoneornil(L, 2)) {
        // The control value is the previous field's name. A value of another type, or a name no
        // longer at its recorded place in the sorted list, ends the loop instead of restarting it.
        if (lua_type(L, 2) != LUA_TSTRING) return 0;
        size_t n;
        const char* k = lua_tolstring(L, 2, &n);
        Field* prev = t->FindName(std::string_view(k, n));
        if (!prev || prev->sortedIndex >= t->sorted.size() || t->sorted[prev->sortedIndex] != prev) return 0;
        next = prev->sortedIndex + 1;
    }
    if (next >= t->sorted.size()) return 0;
    return PushFieldInfo(L, t, t->sorted[next]);
}

int Fields(lua_State* L) {
    // Checks the argument now, so a bad one fails in this call and not at the first step of the
    // loop.
    CheckData(L, 1);
    lua_pushcfunction(L, Guard<FieldsIter>);
    lua_pushvalue(L, 1);
    lua_pushnil(L);
    return 3;
}

int Enum(lua_State* L) {
    State* s = CurrentState(L);
    Type* t = FindType(L, s, 1);
    if (!t) return 0;
    // The key's own type decides the direction of the answer. Number 1 returns the name; the
    // string "1" is also looked up by number, yet returns the number.
    int key = lua_type(L, 2);
    if (key != LUA_TNUMBER && key != LUA_TSTRING) return 0;
    Field* f = FieldByKey(L, t, 2);
    if (!f) return 0;
    if (key == LUA_TNUMBER)
        lua_pushlstring(L, f->name.data(), f->name.size());
    else
        PushInteger(L, s->opt, uint64_t(int64_t(f->number)), true);
    return 1;
}

struct Letter {
    char letter;
    int type;
};
constexpr Letter kLetters[] = {{'F', kTDouble}, {'f', kTFloat},    {'I', kTInt64},    {'U', kTUint64},
                               {'i', kTInt32},  {'X', kTFixed64},  {'x', kTFixed32},  {'b', kTBool},
                               {'t', kTString}, {'g', kTGroup},    {'S', kTMessage},  {'s', kTBytes},
                               {'u', kTUint32}, {'y', kTSfixed32}, {'Y', kTSfixed64}, {'j', kTSint32},
                               {'J', kTSint64}, {'v', kTEnum}};

int TypeFmt(lua_State* L) {
    Data d = CheckData(L, 1);
    const std::string_view s(d.p, d.n);
    // One character is read as a type letter and never as a type name. 'i', for example, returns
    // the name and number of kTInt32; an unknown letter returns "!" and -1.
    if (s.size() == 1) {
        for (const Letter& l : kLetters) {
            if (l.letter == s[0]) {
                lua_pushstring(L, FieldTypeName(l.type));
                lua_pushinteger(L, l.type);
                return 2;
            }
        }
        lua_pushliteral(L, "!");
        lua_pushinteger(L, -1);
        return 2;
    }
    // Loaded type names are tried before the built-in names, so a loaded type wins when both
    // match.
    if (LookupType(CurrentState(L), d.p, d.n)) {
        lua_pushliteral(L, "message");
        lua_pushinteger(L, 2);
        return 2;
    }
    for (const Letter& l : kLetters) {
        // The reverse direction, from a field type's name to its letter and wire type.
        if (l.type != kTMessage && s == FieldTypeName(l.type)) {
            lua_pushlstring(L, &l.letter, 1);
            lua_pushinteger(L, l.type == kTGroup ? 6 : FieldWireType(l.type));
            return 2;
        }
    }
    // Last come the names of wire types themselves: "32bit" gives "d" and 5.
    static const struct {
        const char* name;
        const char* letter;
        int wire;
    } wires[] = {
        {"varint", "v", 0}, {"64bit", "q", 1}, {"gstart", "!", 3}, {"gend", "!", 4}, {"32bit", "d", 5}};
    for (const auto& w : wires) {
        if (s == w.name) {
            lua_pushstring(L, w.letter);
            lua_pushinteger(L, w.wire);
            return 2;
        }
    }
    lua_pushliteral(L, "!");
    lua_pushinteger(L, 11);
    return 2;
}

// ---- Defaults, hooks, options --------------------------------------------------------------

int Defaults(lua_State* L) {
    // Counted before settop, because a missing second argument asks for the defaults while an
    // explicit nil removes them.
    int n = lua_gettop(L);
    lua_settop(L, 2);
    State* s = PushState(L);
    Data d = CheckData(L, 1);
    if (d.n >= 2 && d.p[0] == '*') {
        char k = d.p[1];
        // Only the character after '*' matters, so "*a" and "*array" are the same. Other names
        // starting with '*' go on to the type lookup.
        bool array = k == 'a' || k == 'A', map = k == 'm' || k == 'M';
        if (array || map) {
            int slot = array ? kEnvArrayMt : kEnvMapMt;
            bool& enabled = array ? s->arrayEnabled : s->mapEnabled;
            lua_getfenv(L, 3);
            int env = lua_gettop(L);
            // The present metatable is pushed first and stays below whatever is stored later, so
            // the caller gets the previous one back.
            lua_rawgeti(L, env, slot);
            if (n < 2) {
                // A query creates a missing metatable, and it also enables the feature.
                if (lua_isnil(L, -1)) {
                    lua_pop(L, 1);
                    FreshMeta(L, env, slot);
                    lua_rawgeti(L, env, slot);
                }
                enabled = true;
                return 1;
            }
            // False works like nil: the slot is emptied and the feature turned off.
            if (!lua_toboolean(L, 2)) {
                lua_pushnil(L);
                enabled = false;
            } else {
                lua_pushvalue(L, 2);
                enabled = true;
            }
            lua_rawseti(L, env, slot);
            return 1;
        }
    }
    Type* t = LookupType(s, d.p, d.n);
    if (!t) FailArg(1, "type not found");
    Call c;
    BeginCall(L, s, 3, &c);
    if (n < 2) {
        // The script receives the cached table itself, not a copy, so its edits change what is
        // cached.
        PushDefaultsTable(c, t);
        // Decoding copies from a template taken before the script can edit the table.
        lua_pushlightuserdata(L, TemplateKey(t));
        lua_rawget(L, c.defaults);
        bool taken = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (!taken) BuildDefaultsTemplate(c, t);
        return 1;
    }
    if (!lua_isnil(L, 2) && !lua_istable(L, 2)) FailArg(2, "table expected, got %s", luaL_typename(L, 2));
    // The old entry is read before it is replaced and remains on the stack as the result.
    lua_pushlightuserdata(L, t);
    lua_rawget(L, c.defaults);
    lua_pushlightuserdata(L, t);
    lua_pushvalue(L, 2);
    lua_rawset(L, c.defaults);
    // The template was taken from the old table, so it is removed with it.
    lua_pushlightuserdata(L, TemplateKey(t));
    lua_pushnil(L);
    lua_rawset(L, c.defaults);
    return 1;
}

int SetHook(lua_State* L, int slot) {
    int n = lua_gettop(L);
    lua_settop(L, 2);
    State* s = PushState(L);
    Type* t = FindType(L, s, 1);
    if (!t) FailArg(1, "type not found");
    if (!lua_isnil(L, 2) && !lua_isfunction(L, 2))
        FailArg(2, "function expected, got %s", luaL_typename(L, 2));
    lua_getfenv(L, 3);
    lua_rawgeti(L, -1, slot);
    int hooks = lua_gettop(L);
    // Hooks are keyed by the type's address. The previous hook is fetched before any change, as it
    // is the return value.
    lua_pushlightuserdata(L, t);
    lua_rawget(L, hooks);
    // Calling with one argument only reads the hook; an explicit nil as second argument removes
    // it.
    if (n >= 2) {
        lua_pushlightuserdata(L, t);
        lua_pushvalue(L, 2);
        lua_rawset(L, hooks);
    }
    return 1;
}

int Hook(lua_State* L) {
    return SetHook(L, kEnvDecodeHooks);
}
int EncodeHook(lua_State* L) {
    return SetHook(L, kEnvEncodeHooks);
}

int Option(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    // Bound by reference, so a change lasts in the state. A codec call already running keeps the
    // snapshot in its Call.
    Options& o = CurrentState(L)->opt;
    struct Flag {
        const char* name;
        bool* flag;
        bool value;
    };
    // Each flag has two names, one per value, so an option is a single word without an argument.
    const Flag flags[] = {
        {"enum_as_name", &o.enumAsName, true},
        {"enum_as_value", &o.enumAsName, false},
        {"decode_default_array", &o.decodeDefaultArray, true},
        {"no_decode_default_array", &o.decodeDefaultArray, false},
        {"decode_default_message", &o.decodeDefaultMessage, true},
        {"no_decode_default_message", &o.decodeDefaultMessage, false},
        {"encode_default_values", &o.encodeDefaultValues, true},
        {"no_encode_default_values", &o.encodeDefaultValues, false},
        {"encode_order", &o.encodeOrder, true},
        {"no_encode_order", &o.encodeOrder, false},
        {"enable_hooks", &o.enableHooks, true},
        {"disable_hooks", &o.enableHooks, false},
        {"enable_enchooks", &o.enableEncHooks, true},
        {"disable_enchooks", &o.enableEncHooks, false},
    };
    for (const Flag& f : flags) {
        if (std::strcmp(name, f.name) == 0) {
            *f.flag = f.value;
            return 0;
        }
    }
    const struct {
        const char* name;
        Int64Mode mode;
    } int64s[] = {{"int64_as_number", Int64Mode::kNumber},
                  {"int64_as_string", Int64Mode::kString},
                  {"int64_as_hexstring", Int64Mode::kHexString}};
    for (const auto& m : int64s) {
        if (std::strcmp(name, m.name) == 0) {
            o.int64 = m.mode;
            return 0;
        }
    }
    const struct {
        const char* name;
        DefaultMode mode;
    } modes[] = {{"auto_default_values", DefaultMode::kAuto},
                 {"no_default_values", DefaultMode::kNone},
                 {"use_default_values", DefaultMode::kUse},
                 {"use_default_metatable", DefaultMode::kMetatable}};
    for (const auto& m : modes) {
        if (std::strcmp(name, m.name) == 0) {
            o.defaults = m.mode;
            return 0;
        }
    }
    FailArg(1, "invalid option '%s'", name);
}

// ---- pb.unsafe -----------------------------------------------------------------------------

const char* CheckPointer(lua_State* L, int idx) {
    // Light userdata gives the pointer it holds and full userdata the address of its block. Other
    // values give null, and so does a null light pointer; both are refused.
    void* p = lua_touserdata(L, idx);
    if (!p) FailArg(idx, "userdata expected, got %s", luaL_typename(L, idx));
    return static_cast<const char*>(p);
}

int UnsafeLoad(lua_State* L) {
    const char* p = CheckPointer(L, 1);
    // The length is taken as given, so the caller must pass the true number of readable bytes at
    // the pointer.
    size_t n = static_cast<size_t>(luaL_checkinteger(L, 2));
    return LoadBytes(L, p, n);
}

int UnsafeDecode(lua_State* L) {
    lua_settop(L, 4);
    Data d;
    // With origin equal to p, offsets in errors count from the pointer the script passed.
    d.p = d.origin = CheckPointer(L, 2);
    d.n = static_cast<size_t>(luaL_checkinteger(L, 3));
    State* s = PushState(L);
    // Index 0 means nothing is anchored: the caller must keep the memory valid and unchanged until
    // decoding ends, including while hooks run.
    return DecodeData(L, 1, 0, d, 4, 5, s);
}

int UnsafeTouserdata(lua_State* L) {
    Data d;
    if (ToData(L, 1, &d)) {
        // The pointer refers to the value's own bytes, so it is good only while that value is
        // alive and its storage stays put. Values that are not data give null and 0.
        lua_pushlightuserdata(L, const_cast<char*>(d.p));
        lua_pushinteger(L, static_cast<lua_Integer>(d.n));
    } else {
        lua_pushlightuserdata(L, nullptr);
        lua_pushinteger(L, 0);
    }
    return 2;
}

int UnsafeUse(lua_State* L) {
    const char* opt = luaL_checkstring(L, 1);
    State* s = CurrentState(L);
    // "global" takes the global database as it is now: a later load elsewhere does not change
    // what this state sees.
    std::shared_ptr<Database> global = GlobalDatabase();
    if (std::strcmp(opt, "global") == 0) {
        s->useGlobal = true;
        // Shared ownership keeps this database alive even after another one becomes the global.
        s->globalView = global;
    } else if (std::strcmp(opt, "local") == 0) {
        s->useGlobal = false;
        s->globalView.reset();
    } else {
        FailArg(1, "invalid option '%s'", opt);
    }
    // Reports whether a global database exists, in either mode.
    lua_pushboolean(L, global != nullptr);
    return 1;
}

const luaL_Reg kPbFunctions[] = {
    {"load", Guard<Load>},        {"loadfile", Guard<LoadFile>},
    {"clear", Guard<Clear>},      {"encode", Guard<Encode>},
    {"decode", Guard<Decode>},    {"pack", Guard<Pack>},
    {"unpack", Guard<Unpack>},    {"types", Guard<Types>},
    {"type", Guard<TypeInfo>},    {"fields", Guard<Fields>},
    {"field", Guard<FieldInfo>},  {"typefmt", Guard<TypeFmt>},
    {"enum", Guard<Enum>},        {"defaults", Guard<Defaults>},
    {"hook", Guard<Hook>},        {"encode_hook", Guard<EncodeHook>},
    {"option", Guard<Option>},    {"state", LuaState},
    {"tohex", Guard<LuaToHex>},   {"fromhex", Guard<LuaFromHex>},
    {"result", Guard<LuaResult>}, {nullptr, nullptr},
};

// "slice" has no function here, so PushFunctions skips it; luaopen_pb_unsafe sets it separately.
const luaL_Reg kUnsafeFunctions[] = {
    {"load", Guard<UnsafeLoad>}, {"decode", Guard<UnsafeDecode>},
    {"slice", nullptr},          {"touserdata", Guard<UnsafeTouserdata>},
    {"use", Guard<UnsafeUse>},   {nullptr, nullptr},
};

}  // namespace

// ---- Byte helpers --------------------------------------------------------------------------

namespace {

// Applies `Push` to the bytes i..j of the data argument.
template <void (*Push)(lua_State*, const char*, size_t)>
int OverRange(lua_State* L) {
    Data d = CheckData(L, 1);
    size_t b, e;
    // Range turns the optional arguments from 2 on into a zero-based half-open span, so e - b is
    // its length.
    Range(L, 2, d.n, &b, &e);
    Push(L, d.p + b, e - b);
    return 1;
}

void PushRaw(lua_State* L, const char* p, size_t n) {
    lua_pushlstring(L, p, n);
}

}  // namespace

int LuaToHex(lua_State* L) {
    return OverRange<PushHex>(L);
}
int LuaFromHex(lua_State* L) {
    return OverRange<PushFromHex>(L);
}
int LuaResult(lua_State* L) {
    return OverRange<PushRaw>(L);
}

void PushFunctions(lua_State* L, const luaL_Reg* fns) {
    int n = 0;
    // Counted first so that the table is created at its full size; the list must end with a null
    // name.
    for (const luaL_Reg* r = fns; r->name; ++r) ++n;
    lua_createtable(L, 0, n);
    for (const luaL_Reg* r = fns; r->name; ++r) {
        if (!r->func) continue;
        // Entries that share a C function share one Lua function value.
        const luaL_Reg* same = fns;
        while (same != r && same->func != r->func) ++same;
        if (same != r)
            lua_getfield(L, -1, same->name);
        else
            lua_pushcfunction(L, r->func);
        lua_setfield(L, -2, r->name);
    }
}

}  // namespace binding::pb

using namespace binding::pb;

extern "C" int luaopen_pb(lua_State* L) {
    // The state metatable is set up before the script gets any function that needs a state.
    EnsureStateMeta(L);
    PushFunctions(L, kPbFunctions);
    return 1;
}

extern "C" int luaopen_pb_new(lua_State* L) {
    return luaopen_pb(L);
}

extern "C" int luaopen_pb_unsafe(lua_State* L) {
    PushFunctions(L, kUnsafeFunctions);
    lua_pushcfunction(L, UnsafeSlice);
    lua_setfield(L, -2, "slice");
    return 1;
}
