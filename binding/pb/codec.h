// Encoding and decoding between Lua values and protobuf wire bytes, driven by the type tables.
#pragma once

#include "binding/pb/state.h"

namespace binding::pb {

constexpr int kMaxDepth = 100;  // nested messages, in both directions

// One pb call: the state, a snapshot of its options, and the tables it needs on the Lua stack.
struct Call {
    lua_State* L;
    State* S;
    Options opt;
    int env = 0;
    int defaults = 0;
    int decHooks = 0;  // 0 when decode hooks are off
    int encHooks = 0;  // 0 when encode hooks are off
};

// Pushes the state's tables for a call; stateIdx is the state userdata's absolute index.
void BeginCall(lua_State* L, State* s, int stateIdx, Call* c);

class Encoder {
  public:
    Encoder(Call& c, Bytes* out) : c_(c), L(c.L), out_(out) {}
    // The table at idx as a message of type t, calling t's own hook first when asked to.
    void Top(Type* t, int idx, bool hook);
    // The value at idx as field f (t[f.name] = value).
    void Field(pb::Field* f, int idx);

  private:
    enum Mode { kPlain, kSkipZero, kEntry };
    void Message(Type* t, int idx);
    void Single(pb::Field* f, int idx, Mode mode);
    void Repeated(pb::Field* f, int idx);
    void Map(pb::Field* f, int idx);
    uint64_t ScalarBits(pb::Field* f, int idx);
    uint64_t Integer(pb::Field* f, int idx);
    uint64_t OtherInteger(pb::Field* f, int idx);  // '#'-strings, and the errors
    bool Hook(Type* t, int* idx);
    // t's fields by interned name for this call's state, rebuilt when the type changed.
    const NameIndex& Names(Type* t) {
        if (t->names.owner != c_.S->id || t->names.version != t->version) BuildNames(t);
        return t->names;
    }
    void BuildNames(Type* t);
    void Tag(int32_t number, int wire) {
        out_->AppendVarint(uint64_t(uint32_t(number) << 3 | uint32_t(wire)));
    }

    Call& c_;
    lua_State* L;
    Bytes* out_;
    int depth_ = 0;
};

class Decoder {
  public:
    // plainTop: the top-level message is read for pb.unpack (runs build fresh plain tables).
    Decoder(Call& c, const char* origin, bool plainTop = false)
        : c_(c), L(c.L), origin_(origin), plainTop_(plainTop) {}
    // Decodes [p, end) into the table at tidx.
    void Message(Type* t, const char* p, const char* end, int tidx);
    // Pushes a new table of type t prepared by the default mode.
    void NewTable(Type* t);
    // Replaces the value on top by what t's decode hook returns, if it has one.
    void Hook(Type* t);

  private:
    const char* Value(pb::Field* f, int wire, const char* p, const char* end);
    const char* MapEntry(pb::Field* f, const char* p, const char* end, int mapIdx);
    const char* ReadBytes(const char* p, const char* end, const char** s, size_t* n);
    void FetchArray(pb::Field* f, int tidx, int slot);
    void PushEnum(Type* e, uint64_t v);
    void PushZero(pb::Field* f);
    [[noreturn]] void Mismatch(pb::Field* f, int wire, const char* p);
    size_t Offset(const char* p) const { return static_cast<size_t>(p - origin_) + 1; }

    Call& c_;
    lua_State* L;
    const char* origin_;
    bool plainTop_;
    int depth_ = 0;
};

// The state's cached defaults table of t, built on first use; pushed.
void PushDefaultsTable(Call& c, Type* t);
// The key, in the state's defaults table, of t's template for copies of its defaults (dropped
// together with the defaults table).
void* TemplateKey(Type* t);
// Takes t's template from its defaults table as it stands now.
void BuildDefaultsTemplate(Call& c, Type* t);

// A field's default value per the syntax and options; pushes nothing when it has none.
bool PushFieldDefault(Call& c, Field* f);
// Sets the *array / *map metatable on the table on top when enabled.
void SetArrayMeta(Call& c, bool map);

}  // namespace binding::pb
