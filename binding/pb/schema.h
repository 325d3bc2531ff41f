// The pb module's own compact type tables, built permissively from serialized descriptor sets.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace binding::pb {

enum class Kind : uint8_t { kMessage, kEnum, kMap };

// Field types, numbered as in descriptors; 0 stands for a missing or invalid type.
enum FieldType : uint8_t {
    kTNone = 0,
    kTDouble = 1,
    kTFloat = 2,
    kTInt64 = 3,
    kTUint64 = 4,
    kTInt32 = 5,
    kTFixed64 = 6,
    kTFixed32 = 7,
    kTBool = 8,
    kTString = 9,
    kTGroup = 10,
    kTMessage = 11,
    kTBytes = 12,
    kTUint32 = 13,
    kTEnum = 14,
    kTSfixed32 = 15,
    kTSfixed64 = 16,
    kTSint32 = 17,
    kTSint64 = 18,
};

const char* FieldTypeName(int type);  // "int32", ..., "<unknown>"
// The wire type of each field type; -1 for a missing or invalid type.
inline int FieldWireType(int type) {
    // double float int64 uint64 int32 fixed64 fixed32 bool string group message bytes uint32 enum
    // sfixed32 sfixed64 sint32 sint64
    static constexpr int8_t kWire[] = {-1, 1, 5, 0, 0, 0, 1, 5, 0, 2, 3, 2, 2, 0, 0, 5, 1, 0, 0};
    return type >= 0 && type <= 18 ? kWire[type] : -1;
}
bool IsPackable(int type);
bool IsUnsignedType(int type);

struct Type;

// A message field, or a value of an enum (then only name and number are used).
struct Field {
    std::string name;
    std::string defaultValue;
    int32_t number = 0;
    int32_t oneofIndex = -1;
    uint8_t type = kTNone;
    bool repeated = false;
    bool packed = false;
    bool hasDefault = false;
    Type* owner = nullptr;
    Type* ref = nullptr;  // referenced message or enum type
    uint32_t sortedIndex = 0;
    bool skipZero = false;  // a proto3 singular field outside a oneof: zero values are left out
};

// A type's fields by the address of their interned Lua name strings, for one state: a Lua
// string equal to a field name is that very string object while the state keeps the names alive,
// so a key's address alone finds its field. Built by the encoder (see Encoder::Names).
struct NameIndex {
    uint64_t owner = 0;    // the state whose strings the keys are; 0: not built
    uint32_t version = 0;  // the type's version it was built from
    uintptr_t mask = 0;
    std::vector<std::pair<const char*, Field*>> slots;  // open addressing, power-of-two size

    static uintptr_t Hash(const char* p) {
        return (reinterpret_cast<uintptr_t>(p) >> 4) * uintptr_t(0x9E3779B97F4A7C15ull);
    }
    Field* Find(const char* p) const {
        for (uintptr_t i = Hash(p) >> 7;; ++i) {
            const auto& s = slots[i & mask];
            if (s.first == p) return s.second;
            if (!s.first) return nullptr;
        }
    }
    void Reset(size_t count) {
        size_t n = 4;
        while (n < count * 2) n *= 2;
        slots.assign(n, {nullptr, nullptr});
        mask = n - 1;
    }
    void Insert(const char* p, Field* f) {
        uintptr_t i = Hash(p) >> 7;
        while (slots[i & mask].first) ++i;
        slots[i & mask] = {p, f};
    }
};

struct Type {
    std::string name;  // full name with the leading dot
    Kind kind = Kind::kMessage;
    bool proto3 = false;
    bool live = true;
    std::vector<std::string> oneofs;
    std::unordered_map<std::string_view, Field*> byName;
    std::unordered_map<int32_t, Field*> byNumber;
    std::vector<Field*> sorted;  // fields reachable by number, ascending
    std::vector<Field*> dense;   // by number, when the numbers are small
    std::vector<std::unique_ptr<Field>> owned;
    uint32_t version = 0;  // changes whenever fields are added, replaced or removed
    NameIndex names;

    std::string_view Basename() const {
        auto dot = name.rfind('.');
        return dot == std::string::npos ? std::string_view(name) : std::string_view(name).substr(dot + 1);
    }
    const char* KindName() const {
        return kind == Kind::kEnum ? "enum" : kind == Kind::kMap ? "map" : "message";
    }
    Field* FindNumber(int64_t n) const {
        if (!dense.empty()) return n >= 0 && static_cast<uint64_t>(n) < dense.size() ? dense[n] : nullptr;
        if (n < INT32_MIN || n > INT32_MAX) return nullptr;
        auto it = byNumber.find(static_cast<int32_t>(n));
        return it == byNumber.end() ? nullptr : it->second;
    }
    Field* FindName(std::string_view n) const {
        auto it = byName.find(n);
        return it == byName.end() ? nullptr : it->second;
    }
};

struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct LoadResult {
    bool ok;
    size_t pos;  // 1-based
};

// All types of one state. Types are never freed before the database, so that a codec call in
// progress (which may run Lua hooks that load or clear) never holds a dangling pointer; removed
// fields wait in `retired` until no call is in progress.
class Database {
  public:
    Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // A live type by exact full name.
    Type* Find(std::string_view fullName) const {
        auto it = types_.find(fullName);
        return it == types_.end() || !it->second->live ? nullptr : it->second.get();
    }
    // Live types in a stable (unspecified) order: the first, and the one after `name`.
    Type* First() const;
    Type* Next(std::string_view name) const;

    LoadResult Load(const char* data, size_t size);
    void Clear();
    void ClearType(Type* t);
    void ClearField(Type* t, Field* f);

    int busy = 0;  // codec calls in progress

  private:
    friend class Installer;
    Type* Get(const std::string& fullName);  // creates a placeholder, or revives a removed type
    void Retire(Type* t, Field* f);
    void Reindex(Type* t);
    void Purge();

    std::unordered_map<std::string, std::unique_ptr<Type>, StringHash, std::equal_to<>> types_;
    std::vector<std::unique_ptr<Field>> retired_;
};

// Marks a database busy for the lifetime of a codec call.
struct BusyGuard {
    explicit BusyGuard(Database* d) : db(d) { ++db->busy; }
    ~BusyGuard() { --db->busy; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;
    Database* db;
};

}  // namespace binding::pb
