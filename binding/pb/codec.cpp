// The pb codec: walks Lua tables writing wire bytes, and reads wire bytes into Lua tables.
#include "binding/pb/codec.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace binding::pb {

namespace {

// A map is also a repeated field, so this must be asked before f->repeated is acted on, as
// Encoder::Field and Decoder::Message do.
bool IsMap(const Field* f) {
    return f->repeated && f->type == kTMessage && f->ref && f->ref->kind == Kind::kMap;
}
// True for a message or enum field whose type is unset or no longer live. Such fields are left out
// when encoding and skipped as unknown data when decoding.
bool RefGone(const Field* f) {
    return (f->type == kTMessage || f->type == kTEnum) && !(f->ref && f->ref->live);
}
void PushName(lua_State* L, const Field* f) {
    lua_pushlstring(L, f->name.data(), f->name.size());
}

// The wire type data of a field must carry. Groups and fields of a missing type are not read: their
// 6 is a wire type no readable data carries, and data that does carry it fails as of an unknown type.
int ExpectedWire(int type) {
    if (type == kTGroup || type == kTNone) return 6;
    return FieldWireType(type);
}

// Skips an unknown field's varint of any length; nullptr when it does not end in [p, end).
const char* SkipLooseVarint(const char* p, const char* end) {
    while (p < end)
        if (!(static_cast<uint8_t>(*p++) & 0x80)) return p;
    return nullptr;
}

// Lua promises a C function 20 free slots, so code that recurses or pushes more has to ask first.
void CheckStack(lua_State* L, int n) {
    if (!lua_checkstack(L, n)) Fail("stack overflow");
}

}  // namespace

// Leaves the environment, the defaults table and the enabled hook tables on the stack and records
// their absolute indexes, so these slots must stay in place until the call ends. A hook index of 0
// means that hooks are off. The options are copied, so a script that changes the state's options
// from a hook does not affect the call under way.
void BeginCall(lua_State* L, State* s, int stateIdx, Call* c) {
    c->L = L;
    c->S = s;
    c->opt = s->opt;
    lua_getfenv(L, stateIdx);
    c->env = lua_gettop(L);
    lua_rawgeti(L, c->env, kEnvDefaults);
    c->defaults = lua_gettop(L);
    c->decHooks = c->encHooks = 0;
    if (c->opt.enableHooks) {
        lua_rawgeti(L, c->env, kEnvDecodeHooks);
        c->decHooks = lua_gettop(L);
    }
    if (c->opt.enableEncHooks) {
        lua_rawgeti(L, c->env, kEnvEncodeHooks);
        c->encHooks = lua_gettop(L);
    }
}

// Expects the new table on top of the stack and leaves it there. Nothing is attached when the kind
// is switched off or no metatable has been set.
void SetArrayMeta(Call& c, bool map) {
    if (!(map ? c.S->mapEnabled : c.S->arrayEnabled)) return;
    lua_rawgeti(c.L, c.env, map ? kEnvMapMt : kEnvArrayMt);
    if (lua_istable(c.L, -1))
        lua_setmetatable(c.L, -2);
    else
        lua_pop(c.L, 1);
}

// ---- Defaults ------------------------------------------------------------------------------

namespace {

// Integer default text: an optional sign, then leading decimal digits.
bool ParseDefaultInteger(const std::string& s, uint64_t* out) {
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
    // Unsigned arithmetic wraps instead of overflowing, and ~v + 1 negates modulo 2^64: "-5" gives
    // the bit pattern of int64 -5, and the lowest int64 comes through intact. Reading stops at the
    // first non-digit, so "12x" gives 12.
    uint64_t v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10 + uint64_t(s[i] - '0');
    *out = negative ? ~v + 1 : v;
    return true;
}

}  // namespace

// Pushes exactly one value and returns true, or pushes nothing and returns false;
// PushDefaultsTable relies on this when it cleans up the stack. A declared default comes first,
// and if it cannot be used there is no fallback to zero. Without a declared default, proto3 fields
// have an implicit zero and others have none.
bool PushFieldDefault(Call& c, Field* f) {
    lua_State* L = c.L;
    bool proto3 = f->owner && f->owner->proto3;
    if (f->hasDefault) {
        const std::string& d = f->defaultValue;
        switch (f->type) {
            case kTDouble:
            case kTFloat:
                lua_pushnumber(L, std::strtod(d.c_str(), nullptr));
                return true;
            case kTBool:
                if (d != "true" && d != "false") return false;
                lua_pushboolean(L, d == "true");
                return true;
            case kTString:
            case kTBytes:
                lua_pushlstring(L, d.data(), d.size());
                return true;
            case kTEnum: {
                // Enum defaults are held as the value's name, so they need the live enum type to
                // be resolved.
                Field* v = f->ref && f->ref->live ? f->ref->FindName(d) : nullptr;
                if (!v) return false;
                if (c.opt.enumAsName)
                    PushName(L, v);
                else
                    PushInteger(L, c.opt, uint64_t(int64_t(v->number)), true);
                return true;
            }
            case kTMessage:
            case kTGroup:
            case kTNone:
                return false;
            default: {
                uint64_t v;
                if (!ParseDefaultInteger(d, &v)) return false;
                PushInteger(L, c.opt, v, IsUnsignedType(f->type));
                return true;
            }
        }
    }
    if (!proto3) return false;
    switch (f->type) {
        case kTString:
        case kTBytes:
            lua_pushliteral(L, "");
            return true;
        case kTBool:
            lua_pushboolean(L, 0);
            return true;
        case kTEnum: {
            // The name of value 0 is used when names are wanted and the enum has one; otherwise
            // the plain number 0 is pushed.
            Field* v = c.opt.enumAsName && f->ref && f->ref->live ? f->ref->FindNumber(0) : nullptr;
            if (v)
                PushName(L, v);
            else
                lua_pushnumber(L, 0);
            return true;
        }
        case kTMessage:
        case kTGroup:
        case kTNone:
            return false;
        default:
            lua_pushnumber(L, 0);
            return true;
    }
}

// Pushes t's defaults table, building it on first use and caching it under the type's address. The
// cached table itself is pushed, so changes made to it are seen by later users; PushDefaultsCopy
// gives a private one.
void PushDefaultsTable(Call& c, Type* t) {
    lua_State* L = c.L;
    lua_pushlightuserdata(L, t);
    lua_rawget(L, c.defaults);
    if (!lua_isnil(L, -1)) return;
    lua_pop(L, 1);
    CheckStack(L, 4);
    lua_newtable(L);
    for (size_t i = 0; i < t->sorted.size(); ++i) {
        Field* f = t->sorted[i];
        // Members of a oneof are left out, since a default would make an unset member look set.
        // Repeated and message fields are filled in by NewTable instead.
        if (f->repeated || f->oneofIndex >= 0 || f->type == kTMessage || f->type == kTGroup) continue;
        PushName(L, f);
        if (PushFieldDefault(c, f))
            lua_rawset(L, -3);
        else
            lua_pop(L, 1);
    }
    // Being its own __index lets the table serve directly as the metatable of decoded messages: an
    // absent field then reads its default. The self-reference has to be left out wherever the
    // entries are copied.
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    lua_pushlightuserdata(L, t);
    lua_pushvalue(L, -2);
    lua_rawset(L, c.defaults);
}

namespace {

// Appends a Lua constant for the value at idx; false when it has none.
bool AppendConstant(lua_State* L, int idx, std::string* out) {
    switch (lua_type(L, idx)) {
        case LUA_TBOOLEAN:
            *out += lua_toboolean(L, idx) ? "true" : "false";
            return true;
        case LUA_TNUMBER: {
            double d = lua_tonumber(L, idx);
            // Infinity and NaN have no Lua literal.
            if (!std::isfinite(d)) return false;
            char buf[40];
            // Seventeen significant digits bring a double back exactly: 0.1 is written as
            // 0.10000000000000001.
            std::snprintf(buf, sizeof buf, "%.17g", d);
            *out += buf;
            return true;
        }
        case LUA_TSTRING: {
            size_t n;
            const char* s = lua_tolstring(L, idx, &n);
            *out += '"';
            // Writing every byte as a three-digit escape covers quotes, newlines and zero bytes
            // alike, and keeps a digit that follows from being read into the escape: "A1" becomes
            // \065\049.
            for (size_t i = 0; i < n; ++i) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\%03u", static_cast<unsigned>(static_cast<uint8_t>(s[i])));
                *out += esc;
            }
            *out += '"';
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

// An address inside the type object differs from the address of any type, so the template can
// share the defaults table with the entry kept under t itself.
void* TemplateKey(Type* t) {
    return reinterpret_cast<char*>(t) + 1;
}

namespace {

// Copies the table at `from` into the table at `to`, leaving out its own __index entry.
void CopyEntries(lua_State* L, int from, int to) {
    lua_pushnil(L);
    while (lua_next(L, from)) {
        if (!lua_rawequal(L, -1, from)) {
            // Copies key and value, since lua_next still needs the original key. The second -2 is
            // the value, because the copied key has moved it down by one.
            lua_pushvalue(L, -2);
            lua_pushvalue(L, -2);
            lua_rawset(L, to);
        }
        lua_pop(L, 1);
    }
}

}  // namespace

// Copying defaults into every decoded table is the hot part of decoding proto3 messages, so the
// defaults table is compiled once into a Lua table constructor, which LuaJIT duplicates in one step;
// a table whose entries are not all plain constants is kept as a private copy instead. Either way
// the template is taken before a script can reach the defaults table, so that a script editing
// the table pb.defaults handed it does not change what later decodes return.
void BuildDefaultsTemplate(Call& c, Type* t) {
    lua_State* L = c.L;
    CheckStack(L, 8);
    PushDefaultsTable(c, t);
    int d = lua_gettop(L);
    std::string code = "return function() return {";
    bool constant = true;
    lua_pushnil(L);
    while (lua_next(L, d)) {
        // Once an entry has no constant form nothing more is added, but the loop runs on so that
        // lua_next finishes and leaves no key behind. A field "a" with default 0 adds ["\097"]=0,
        // to the text.
        if (constant && !lua_rawequal(L, -1, d)) {
            code += '[';
            constant = AppendConstant(L, -2, &code);
            code += "]=";
            constant = constant && AppendConstant(L, -1, &code);
            code += ',';
        }
        lua_pop(L, 1);
    }
    code += "} end";
    lua_pushlightuserdata(L, TemplateKey(t));
    if (constant && luaL_loadbuffer(L, code.data(), code.size(), "=defaults") == 0) {
        // Running the chunk once yields the constructor function, and that function is stored as
        // the template. PushDefaultsCopy calls it for each new table.
        lua_call(L, 0, 1);
    } else {
        if (constant) lua_pop(L, 1);  // the load error
        // Also reached when the generated text does not load. Both branches leave one value above
        // the key pushed earlier, as lua_rawset needs.
        lua_newtable(L);
        CopyEntries(L, d, lua_gettop(L));
    }
    lua_rawset(L, c.defaults);
    lua_pop(L, 1);  // the defaults table
}

namespace {

// Pushes a new table holding t's defaults, copied from its template.
void PushDefaultsCopy(Call& c, Type* t) {
    lua_State* L = c.L;
    lua_pushlightuserdata(L, TemplateKey(t));
    lua_rawget(L, c.defaults);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        BuildDefaultsTemplate(c, t);
        lua_pushlightuserdata(L, TemplateKey(t));
        lua_rawget(L, c.defaults);
    }
    // The template's kind tells how to copy it: a function builds a fresh table by itself, while a
    // table is copied entry by entry.
    if (lua_isfunction(L, -1)) {
        lua_call(L, 0, 1);
        return;
    }
    int copy = lua_gettop(L);
    lua_createtable(L, 0, static_cast<int>(std::min<size_t>(t->sorted.size(), 32)));
    CopyEntries(L, copy, copy + 1);
    lua_remove(L, copy);
}

}  // namespace

// ---- Encoding ------------------------------------------------------------------------------

bool Encoder::Hook(Type* t, int* idx) {
    // On true the hook's result stays on top of the stack with *idx pointing to it, and the caller
    // must pop it after use. On false the stack is unchanged and the original value is encoded.
    if (!c_.encHooks) return false;
    lua_pushlightuserdata(L, t);
    lua_rawget(L, c_.encHooks);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    lua_pushvalue(L, *idx);
    lua_call(L, 1, 1);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    *idx = lua_gettop(L);
    return true;
}

// The names are pushed once and kept in the state's environment, so their addresses stay theirs
// for as long as the index refers to them.
void Encoder::BuildNames(Type* t) {
    NameIndex& x = t->names;
    // Cleared first and set again after the last insert, so an error partway does not leave a
    // half-filled index marked as this state's.
    x.owner = 0;
    CheckStack(L, 4);
    lua_rawgeti(L, c_.env, kEnvNames);
    lua_pushlightuserdata(L, t);
    lua_createtable(L, static_cast<int>(t->byName.size()), 0);
    x.Reset(t->byName.size());
    int i = 0;
    for (const auto& [name, f] : t->byName) {
        // Lua 5.1 and LuaJIT intern strings, so a message key with the same text has the very
        // address that is registered here.
        lua_pushlstring(L, name.data(), name.size());
        x.Insert(lua_tostring(L, -1), f);
        // Storing the string in the array keeps it from being collected while the index holds its
        // address.
        lua_rawseti(L, -2, ++i);
    }
    // Replaces the array of an earlier build for this type. Its strings may now be collected,
    // which is harmless because Reset has already emptied the index of them.
    lua_rawset(L, -3);
    lua_pop(L, 1);
    x.owner = c_.S->id;
    x.version = t->version;
}

// The hook may replace the value altogether, so the table test comes after it.
void Encoder::Top(Type* t, int idx, bool hook) {
    bool hooked = hook && Hook(t, &idx);
    if (!lua_istable(L, idx)) FailArg(2, "table expected, got %s", luaL_typename(L, idx));
    Message(t, idx);
    if (hooked) lua_pop(L, 1);
}

// Writes the fields of the table at idx with no tag or length around them; Single adds those for
// nested messages. With encodeOrder the fields follow t->sorted, otherwise the table's own
// traversal order, which Lua leaves unspecified.
void Encoder::Message(Type* t, int idx) {
    if (++depth_ > kMaxDepth)
        Fail("message nesting too deep (more than %d levels) in type '%s'", kMaxDepth, t->name.c_str());
    // A level takes at most 8 slots (key, value, a hook's result, an array element, ...): room for
    // the next eight levels is made once.
    if (depth_ % 8 == 1) CheckStack(L, 72);
    // An enum type has no fields to write. The depth is given back here because the normal end is
    // not reached.
    if (t->kind == Kind::kEnum) {
        --depth_;
        return;
    }
    if (c_.opt.encodeOrder) {
        for (size_t i = 0; i < t->sorted.size(); ++i) {
            pb::Field* f = t->sorted[i];
            PushName(L, f);
            // A raw read passes over metatables, so defaults that a decoded table shows through
            // its metatable are not encoded as if they had been set.
            lua_rawget(L, idx);
            if (!lua_isnil(L, -1)) Field(f, lua_gettop(L));
            lua_pop(L, 1);
        }
    } else {
        int key = lua_gettop(L) + 1;
        // Without encode hooks no Lua code runs inside the loop, so the index cannot change.
        const NameIndex* names = &Names(t);
        bool hooks = c_.encHooks != 0;
        lua_pushnil(L);
        while (lua_next(L, idx)) {
            // Only string keys can name fields; other keys are extra data and are ignored.
            if (lua_type(L, key) == LUA_TSTRING) {
                if (hooks) names = &Names(t);
                // Must be reached with real strings alone: lua_tolstring would convert a number
                // key in place and confuse lua_next.
                if (pb::Field* f = names->Find(lua_tolstring(L, key, nullptr))) Field(f, key + 1);
            }
            // Drops the value and anything above it but keeps the key, from which lua_next
            // continues.
            lua_settop(L, key);
        }
    }
    --depth_;
}

// Sorts fields by shape, with maps first because they are repeated too. Only single fields may be
// dropped for being zero; elements of an array are written regardless, or the array would come
// back shorter.
void Encoder::Field(pb::Field* f, int idx) {
    if (RefGone(f)) return;  // its type was removed
    if (IsMap(f))
        Map(f, idx);
    else if (f->repeated)
        Repeated(f, idx);
    else
        Single(f, idx, f->skipZero && !c_.opt.encodeDefaultValues ? kSkipZero : kPlain);
}

inline uint64_t Encoder::Integer(pb::Field* f, int idx) {
    // The common case inline: a number within 64 bits.
    int isNumber = 0;
    double d = lua_tonumberx(L, idx, &isNumber);
    // The bounds are -2^63 inclusive and 2^63 exclusive, since the cast is undefined outside them;
    // NaN fails both tests. A fraction is cut toward zero, so 2.7 is written as 2.
    if (isNumber && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
        return static_cast<uint64_t>(static_cast<int64_t>(d));
    return OtherInteger(f, idx);
}

// Takes what the fast path turns away, such as numbers from 2^63 upwards and strings that Lua does
// not convert to a number.
uint64_t Encoder::OtherInteger(pb::Field* f, int idx) {
    uint64_t v = 0;
    switch (ToInteger(L, idx, &v)) {
        case IntStatus::kOk:
            return v;
        case IntStatus::kNoInteger:
            Fail("number has no integer representation");
        default:
            FailArg(2, "number/'#number' expected for field '%s', got %s", f->name.c_str(),
                    luaL_typename(L, idx));
    }
}

// Returns the bits to write, already narrowed, sign-extended or zigzagged for the field's type;
// the caller picks the matching wire type. Callers also take all-zero bits as the default value,
// so -0.0, whose sign bit is set, does not count as zero.
uint64_t Encoder::ScalarBits(pb::Field* f, int idx) {
    switch (f->type) {
        case kTDouble:
        case kTFloat: {
            int t = lua_type(L, idx);
            if (t != LUA_TNUMBER && !(t == LUA_TSTRING && lua_isnumber(L, idx)))
                FailArg(2, "number/'#number' expected for field '%s', got %s", f->name.c_str(),
                        luaL_typename(L, idx));
            double d = lua_tonumber(L, idx);
            return f->type == kTDouble ? DoubleBits(d) : FloatBits(static_cast<float>(d));
        }
        case kTBool:
            return lua_toboolean(L, idx) ? 1 : 0;
        case kTEnum: {
            int t = lua_type(L, idx);
            if (t == LUA_TSTRING) {
                const char* s = lua_tolstring(L, idx, nullptr);
                // A string is tried as a value name first, then as the text of a number, and fails
                // if it is neither.
                if (pb::Field* v = Names(f->ref).Find(s)) return uint64_t(int64_t(v->number));
                uint64_t v = 0;
                IntStatus st = ToInteger(L, idx, &v);
                if (st == IntStatus::kOk) return v;
                if (st == IntStatus::kNoInteger) Fail("number has no integer representation");
                FailArg(2, "can not encode unknown enum '%s' at field '%s'", s, f->name.c_str());
            }
            if (t != LUA_TNUMBER)
                FailArg(2, "number/string expected at enum field '%s', got %s", f->name.c_str(),
                        luaL_typename(L, idx));
            return Integer(f, idx);
        }
        case kTInt32:
            // Sign-extended to 64 bits, so -1 has all 64 bits set and takes ten bytes as a varint.
            return uint64_t(int64_t(int32_t(uint32_t(Integer(f, idx)))));
        case kTUint32:
        case kTFixed32:
        case kTSfixed32:
            return uint32_t(Integer(f, idx));
        case kTSint32:
            return ZigZag32(int32_t(uint32_t(Integer(f, idx))));
        case kTSint64:
            return ZigZag64(int64_t(Integer(f, idx)));
        case kTGroup:
            Fail("unknown type group");
        case kTNone:
        case kTString:
        case kTBytes:
        case kTMessage:
            Fail("unknown type %s", FieldTypeName(f->type));
        default:
            return Integer(f, idx);  // int64, uint64, fixed64, sfixed64
    }
}

// Writes one value with its tag. kPlain writes it whatever it is; the other modes leave out zero
// scalars and empty strings, and kEntry also takes back an empty message.
void Encoder::Single(pb::Field* f, int idx, Mode mode) {
    switch (f->type) {
        case kTMessage: {
            bool hooked = Hook(f->ref, &idx);
            if (!lua_istable(L, idx))
                FailArg(2, "table expected at field '%s', got %s", f->name.c_str(), luaL_typename(L, idx));
            size_t tagAt = out_->size;
            // PutVarint writes through a bare pointer, so the room is made first; a 32-bit tag
            // needs at most five bytes. Field 2 gives the tag 2 << 3 | 2 = 18.
            out_->Reserve(11);
            out_->size = static_cast<size_t>(
                Bytes::PutVarint(out_->data + out_->size, uint32_t(f->number) << 3 | kBytes) - out_->data);
            size_t body = out_->BeginLength();
            Message(f->ref, idx);
            out_->EndLength(body);
            if (mode == kEntry && out_->size == body) out_->size = tagAt;  // empty map value
            if (hooked) lua_pop(L, 1);
            return;
        }
        case kTString:
        case kTBytes: {
            if (lua_type(L, idx) == LUA_TSTRING) {  // the common case, read once
                size_t n;
                const char* p = lua_tolstring(L, idx, &n);
                if (mode != kPlain && n == 0) return;
                out_->AppendTaggedBytes(uint32_t(f->number) << 3 | kBytes, p, n);
                return;
            }
            Data d;
            if (!ToData(L, idx, &d))
                FailArg(2, "string expected for field '%s', got %s", f->name.c_str(), luaL_typename(L, idx));
            if (mode != kPlain && d.n == 0) return;
            out_->Reserve(d.n + 15);
            ToData(L, idx, &d);  // the value may live in the buffer being written to
            Tag(f->number, kBytes);
            out_->AppendVarint(d.n);
            out_->Append(d.p, d.n);
            return;
        }
        default: {
            // An enum hook's result stays on the stack until its bits have been read, and is
            // popped straight after.
            bool hooked = f->type == kTEnum && Hook(f->ref, &idx);
            uint64_t bits = ScalarBits(f, idx);
            if (hooked) lua_pop(L, 1);
            if (mode != kPlain && bits == 0) return;
            int wire = FieldWireType(f->type);
            out_->AppendTagged(uint32_t(f->number) << 3 | uint32_t(wire), wire, bits);
            return;
        }
    }
}

// Reads elements 1, 2, 3 and so on up to the first nil, so {1, nil, 3} writes the 1 alone.
// Unpacked elements carry a tag each; packed ones share one tag and one length.
void Encoder::Repeated(pb::Field* f, int idx) {
    if (!lua_istable(L, idx))
        FailArg(2, "table expected at field '%s', got %s", f->name.c_str(), luaL_typename(L, idx));
    CheckStack(L, 4);
    if (!f->packed) {
        int v = lua_gettop(L) + 1;
        for (int i = 1;; ++i) {
            lua_rawgeti(L, idx, i);
            if (lua_isnil(L, v)) break;
            Single(f, v, kPlain);
            lua_settop(L, v - 1);
        }
        lua_settop(L, v - 1);
        return;
    }
    size_t tagAt = out_->size;
    Tag(f->number, kBytes);
    size_t body = out_->BeginLength();
    int wire = FieldWireType(f->type);
    for (int i = 1;; ++i) {
        lua_rawgeti(L, idx, i);
        if (lua_isnil(L, -1)) break;
        int v = lua_gettop(L);
        bool hooked = f->type == kTEnum && Hook(f->ref, &v);
        uint64_t bits = ScalarBits(f, v);
        if (hooked) lua_pop(L, 1);
        out_->AppendWire(wire, bits);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    out_->EndLength(body);
    // An empty packed array of a proto3 type disappears entirely unless defaults are to be
    // encoded. Otherwise its tag stays with a length of 0.
    if (out_->size == body && f->owner->proto3 && !c_.opt.encodeDefaultValues) out_->size = tagAt;
}

// Writes each pair as a message with the key in field 1 and the value in field 2. A zero or empty
// half is left out, and MapEntry restores it through PushZero: {a = 0} writes an entry that holds
// the key alone.
void Encoder::Map(pb::Field* f, int idx) {
    if (!lua_istable(L, idx))
        FailArg(2, "table expected at field '%s', got %s", f->name.c_str(), luaL_typename(L, idx));
    CheckStack(L, 6);
    Type* entry = f->ref;
    lua_pushnil(L);
    while (lua_next(L, idx)) {
        int value = lua_gettop(L);
        Tag(f->number, kBytes);
        size_t body = out_->BeginLength();
        pb::Field* kf = entry->FindNumber(1);
        pb::Field* vf = entry->FindNumber(2);
        if (kf && !RefGone(kf)) Single(kf, value - 1, kEntry);
        if (vf && !RefGone(vf)) Single(vf, value, kEntry);
        out_->EndLength(body);
        lua_pop(L, 1);
    }
}

// ---- Decoding ------------------------------------------------------------------------------

void Decoder::Hook(Type* t) {
    // Works on the value on top of the stack and leaves exactly one there: the hook's result, or
    // the original value when the hook returns nil.
    if (!c_.decHooks) return;
    lua_pushlightuserdata(L, t);
    lua_rawget(L, c_.decHooks);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushvalue(L, -2);
    lua_call(L, 1, 1);
    if (lua_isnil(L, -1))
        lua_pop(L, 1);
    else
        lua_replace(L, -2);
}

void Decoder::Mismatch(pb::Field* f, int wire, const char* p) {
    bool map = IsMap(f);
    Fail("type mismatch for %s%sfield '%s' at offset %zu, %s expected for type %s, got %s",
         f->packed ? "packed " : "", f->repeated ? "repeated " : "", f->name.c_str(), Offset(p),
         WireName(map ? kBytes : ExpectedWire(f->type)), map ? "message" : FieldTypeName(f->type),
         WireName(wire));
}

// Returns the payload as a range inside the input, without copying. The length is compared with
// the bytes that remain before q + len is formed, so a huge length cannot carry the pointer past
// the end.
const char* Decoder::ReadBytes(const char* p, const char* end, const char** s, size_t* n) {
    uint64_t len;
    const char* q = ReadVarint(p, end, &len);
    if (!q) Fail("invalid bytes length: 0 (at offset %zu)", Offset(p));
    if (len > static_cast<uint64_t>(end - q))
        Fail("unfinished bytes (len %" PRIu64 " at offset %zu)", len, Offset(q));
    *s = q;
    *n = static_cast<size_t>(len);
    return q + len;
}

// Enum numbers are 32-bit: a wider value names the value of its low 32 bits, and a number
// result is the unsigned 64-bit pattern, as for every enum number handed to scripts.
void Decoder::PushEnum(Type* e, uint64_t v) {
    if (c_.opt.enumAsName) {
        if (pb::Field* f = e->FindNumber(int32_t(uint32_t(v)))) {
            PushName(L, f);
            return;
        }
    }
    // Also reached with enumAsName when the enum has no value of that number, so unknown numbers
    // are kept.
    PushInteger(L, c_.opt, v, true);
}

// Pushes exactly one value and returns the position after it. The caller must have checked the
// wire type against ExpectedWire: varints are read here up front, and the other types do their own
// reading in their case.
const char* Decoder::Value(pb::Field* f, int wire, const char* p, const char* end) {
    uint64_t v = 0;
    const char* q = nullptr;
    if (wire == kVarint) {
        q = ReadVarint(p, end, &v);
        if (!q) Fail("invalid varint value at offset %zu", Offset(p));
    }
    switch (f->type) {
        case kTInt32:
            // Cut to 32 bits, then sign-extended, so the ten-byte and the five-byte varint of -1
            // both give -1.
            PushInteger(L, c_.opt, uint64_t(int64_t(int32_t(uint32_t(v)))), false);
            return q;
        case kTUint32:
            PushInteger(L, c_.opt, uint32_t(v), true);
            return q;
        case kTSint32:
            PushInteger(L, c_.opt, uint64_t(int64_t(UnZigZag32(uint32_t(v)))), false);
            return q;
        case kTInt64:
            PushInteger(L, c_.opt, v, false);
            return q;
        case kTUint64:
            PushInteger(L, c_.opt, v, true);
            return q;
        case kTSint64:
            PushInteger(L, c_.opt, uint64_t(UnZigZag64(v)), false);
            return q;
        case kTBool:
            lua_pushboolean(L, v != 0);
            return q;
        case kTEnum:
            PushEnum(f->ref, v);
            Hook(f->ref);
            return q;
        case kTFixed32:
        case kTSfixed32:
        case kTFloat: {
            uint32_t u;
            q = ReadFixed32(p, end, &u);
            if (!q) Fail("invalid fixed32 value at offset %zu", Offset(p));
            if (f->type == kTFloat)
                lua_pushnumber(L, BitsFloat(u));
            else if (f->type == kTFixed32)
                PushInteger(L, c_.opt, u, true);
            else
                PushInteger(L, c_.opt, uint64_t(int64_t(int32_t(u))), false);
            return q;
        }
        case kTFixed64:
        case kTSfixed64:
        case kTDouble:
            q = ReadFixed64(p, end, &v);
            if (!q) Fail("invalid fixed64 value at offset %zu", Offset(p));
            if (f->type == kTDouble)
                lua_pushnumber(L, BitsDouble(v));
            else
                PushInteger(L, c_.opt, v, f->type == kTFixed64);
            return q;
        case kTString:
        case kTBytes: {
            const char* s;
            size_t n;
            q = ReadBytes(p, end, &s, &n);
            lua_pushlstring(L, s, n);
            return q;
        }
        case kTMessage: {
            const char* s;
            size_t n;
            q = ReadBytes(p, end, &s, &n);
            if (!f->ref->live) {
                lua_newtable(L);
                return q;
            }
            // The defaults go in first so that fields read from the data overwrite them, and the
            // hook comes last so that it sees the finished table.
            NewTable(f->ref);
            Message(f->ref, s, s + n, lua_gettop(L));
            Hook(f->ref);
            return q;
        }
        default:
            Fail("unknown type %s (%d)", FieldTypeName(f->type), f->type);
    }
}

// Puts the table that collects f's elements into slot. Normally the message's existing table is
// reused, so elements scattered through the data end up together. At the top level with plainTop_
// set, a new table without a metatable replaces the former one.
void Decoder::FetchArray(pb::Field* f, int tidx, int slot) {
    bool plain = plainTop_ && depth_ == 1;
    if (!plain) {
        PushName(L, f);
        lua_rawget(L, tidx);
        if (lua_istable(L, -1)) {
            lua_replace(L, slot);
            return;
        }
        lua_pop(L, 1);
    }
    lua_newtable(L);
    if (!plain) SetArrayMeta(c_, IsMap(f));
    PushName(L, f);
    lua_pushvalue(L, -2);
    lua_rawset(L, tidx);
    lua_replace(L, slot);
}

// Supplies the half of a map entry that the data left out. Where no value can be made it pushes
// nil, and MapEntry then drops the pair.
void Decoder::PushZero(pb::Field* f) {
    if (RefGone(f)) {
        lua_pushnil(L);
        return;
    }
    switch (f->type) {
        case kTString:
        case kTBytes:
            lua_pushliteral(L, "");
            return;
        case kTBool:
            lua_pushboolean(L, 0);
            return;
        case kTEnum:
            PushEnum(f->ref, 0);
            return;
        case kTMessage:
            if (f->ref->live)
                NewTable(f->ref);
            else
                lua_newtable(L);
            return;
        case kTGroup:
        case kTNone:
            lua_pushnil(L);
            return;
        default:
            lua_pushnumber(L, 0);
            return;
    }
}

const char* Decoder::MapEntry(pb::Field* f, const char* p, const char* end, int mapIdx) {
    const char* s;
    size_t n;
    const char* next = ReadBytes(p, end, &s, &n);
    const char* e = s + n;
    Type* entry = f->ref;
    pb::Field* kf = entry->FindNumber(1);
    pb::Field* vf = entry->FindNumber(2);
    int key = lua_gettop(L) + 1;
    // Two fixed slots for key and value let them arrive in either order. If one is repeated, the
    // last one read stays.
    lua_pushnil(L);
    lua_pushnil(L);
    while (s < e) {
        uint64_t tag;
        const char* q = ReadVarint(s, e, &tag);
        if (!q) break;
        s = q;
        uint32_t number = uint32_t(tag) >> 3;
        int wire = int(tag & 7);
        pb::Field* which = number == 1 ? kf : number == 2 ? vf : nullptr;
        if (!which) continue;  // other tags are ignored, and their payload is read as tags
        if (wire != ExpectedWire(which->type)) Mismatch(which, wire, s);
        if (RefGone(which)) {
            const char* skipped = SkipValue(s, e, wire, number);
            if (skipped) s = skipped;
            continue;
        }
        s = Value(which, wire, s, e);
        lua_replace(L, number == 1 ? key : key + 1);
    }
    if (lua_isnil(L, key) && kf) {
        PushZero(kf);
        lua_replace(L, key);
    }
    if (lua_isnil(L, key + 1) && vf) {
        PushZero(vf);
        lua_replace(L, key + 1);
    }
    // Both halves must be present: a nil key would raise a Lua error, and a nil value would delete
    // a pair stored earlier.
    if (!lua_isnil(L, key) && !lua_isnil(L, key + 1))
        lua_rawset(L, mapIdx);
    else
        lua_settop(L, key - 1);
    // The caller continues after the entry's stated length, however much of it was read above.
    return next;
}

// Reads tagged fields up to end into the table at tidx. A single field that comes again overwrites
// the earlier value, while elements of a repeated field are appended. `run` names the field whose
// table is in slot, which saves a lookup for each element of a run.
void Decoder::Message(Type* t, const char* p, const char* end, int tidx) {
    if (++depth_ > kMaxDepth)
        Fail("message nesting too deep (more than %d levels) at offset %zu", kMaxDepth, Offset(p));
    CheckStack(L, 10);
    bool plain = plainTop_ && depth_ == 1;
    int slot = lua_gettop(L) + 1;  // the array or map table of the current run of one field
    lua_pushnil(L);
    pb::Field* run = nullptr;
    int runLen = 0;
    bool isEnum = t->kind == Kind::kEnum;
    while (p < end) {
        uint64_t tag;
        const char* q = ReadVarint(p, end, &tag);
        if (!q) break;  // an unreadable tag ends the message
        p = q;
        // The tag holds the field number above three bits of wire type: 18 is field 2 with wire
        // type 2.
        uint32_t number = uint32_t(tag) >> 3;
        int wire = int(tag & 7);
        pb::Field* f = isEnum ? nullptr : t->FindNumber(number);
        if (!f || RefGone(f)) {
            q = wire == kVarint ? SkipLooseVarint(p, end) : SkipValue(p, end, wire, number);
            if (q) p = q;  // a malformed unknown value is not skipped: reading resumes after the tag
            continue;
        }
        // In plain mode another known field ends the run, so FetchArray starts a new table when
        // the first one returns: the sequence a, a, b, a leaves one element in a. Otherwise the
        // run stays valid, since slot still holds its table.
        if (plain && f != run) run = nullptr;
        if (IsMap(f)) {
            if (wire != kBytes) Mismatch(f, wire, p);
            if (run != f) {
                FetchArray(f, tidx, slot);
                run = f;
            }
            p = MapEntry(f, p, end, slot);
        } else if (f->repeated) {
            int elementWire = ExpectedWire(f->type);
            // Both layouts are accepted whatever the field declares, as protobuf requires of a
            // reader: a length-delimited chunk of packable elements, or elements one by one.
            bool chunk = wire == kBytes && IsPackable(f->type);
            if (!chunk && wire != elementWire) Mismatch(f, wire, p);
            if (run != f) {
                FetchArray(f, tidx, slot);
                run = f;
                // Counted when the table is fetched, so that elements already in it are kept and
                // later ones need no length lookup.
                runLen = static_cast<int>(lua_objlen(L, slot));
            }
            if (chunk) {
                const char* s;
                size_t n;
                p = ReadBytes(p, end, &s, &n);
                const char* e = s + n;
                while (s < e) {
                    s = Value(f, elementWire, s, e);
                    lua_rawseti(L, slot, ++runLen);
                }
            } else {
                p = Value(f, wire, p, end);
                lua_rawseti(L, slot, ++runLen);
            }
        } else {
            if (wire != ExpectedWire(f->type)) Mismatch(f, wire, p);
            PushName(L, f);
            p = Value(f, wire, p, end);
            lua_rawset(L, tidx);
            // The oneof's own name is set to the name of the member read: for a oneof "kind" with
            // member "id", the table gets kind = "id". If several members occur, the last one read
            // is named.
            if (f->oneofIndex >= 0 && static_cast<size_t>(f->oneofIndex) < t->oneofs.size()) {
                const std::string& o = t->oneofs[static_cast<size_t>(f->oneofIndex)];
                lua_pushlstring(L, o.data(), o.size());
                PushName(L, f);
                lua_rawset(L, tidx);
            }
        }
    }
    lua_settop(L, slot - 1);
    --depth_;
}

// Pushes the table a message is decoded into. Scalar defaults are copied in with kUse or seen
// through a metatable with kMetatable; empty arrays and nested default messages are then added as
// the options ask.
void Decoder::NewTable(Type* t) {
    const Options& o = c_.opt;
    DefaultMode mode = o.Effective(t);
    CheckStack(L, 8);
    if (mode == DefaultMode::kUse) {
        PushDefaultsCopy(c_, t);
    } else {
        // Makes room for the type's fields, but for at most 32, so a type with 500 fields does not
        // cost a large table for every sparse message.
        lua_createtable(L, 0, static_cast<int>(std::min<size_t>(t->sorted.size(), 32)));
        if (mode == DefaultMode::kMetatable) {
            PushDefaultsTable(c_, t);
            lua_setmetatable(L, -2);
        }
    }
    bool arrays, messages;
    // Without a default mode, decodeDefaultArray gives arrays to every type, while
    // decodeDefaultMessage alone gives them to proto3 types. With a mode set, proto3 types get
    // them regardless.
    if (mode == DefaultMode::kNone) {
        bool any = o.decodeDefaultArray || o.decodeDefaultMessage;
        arrays = any && (t->proto3 || o.decodeDefaultArray);
        messages = o.decodeDefaultMessage;
    } else {
        arrays = t->proto3 || o.decodeDefaultArray;
        messages = o.decodeDefaultMessage;
    }
    if (!arrays && !messages) return;
    // A type that contains itself would nest default messages without end; the limit turns that
    // into an error. The count is shared with Message, so decoded and default levels add up.
    if (++depth_ > kMaxDepth)
        Fail("message nesting too deep (more than %d levels) in type '%s'", kMaxDepth, t->name.c_str());
    CheckStack(L, 6);
    for (size_t i = 0; i < t->sorted.size(); ++i) {
        pb::Field* f = t->sorted[i];
        if (f->repeated) {
            if (!arrays) continue;
            PushName(L, f);
            lua_newtable(L);
            SetArrayMeta(c_, IsMap(f));
            lua_rawset(L, -3);
        } else if (messages && f->type == kTMessage && f->oneofIndex < 0 && f->ref && f->ref->live) {
            PushName(L, f);
            NewTable(f->ref);
            lua_rawset(L, -3);
        }
    }
    --depth_;
}

}  // namespace binding::pb
