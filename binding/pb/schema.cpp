// Loading descriptor sets into the type tables: a wire check that finds the first unreadable
// element, libprotobuf's descriptor messages for the content, then a permissive merge.
#include "binding/pb/schema.h"

#include <google/protobuf/descriptor.pb.h>

#include <algorithm>
#include <unordered_set>

#include "binding/pb/wire.h"

namespace binding::pb {

namespace gp = google::protobuf;

const char* FieldTypeName(int type) {
    static const char* const names[] = {"<unknown>", "double",   "float",   "int64",  "uint64",
                                        "int32",     "fixed64",  "fixed32", "bool",   "string",
                                        "group",     "message",  "bytes",   "uint32", "enum",
                                        "sfixed32",  "sfixed64", "sint32",  "sint64"};
    return type >= 1 && type <= 18 ? names[type] : names[0];
}

bool IsPackable(int type) {
    int w = FieldWireType(type);
    return w == kVarint || w == k64Bit || w == k32Bit;
}

bool IsUnsignedType(int type) {
    return type == kTUint32 || type == kTUint64 || type == kTFixed32 || type == kTFixed64;
}

// ---- Wire check ------------------------------------------------------------------------------

namespace {

constexpr int kMaxSchemaDepth = 100;

// The descriptor messages whose submessages are read, and which field leads where.
enum Shape { kNoShape, kSet, kFile, kMessage, kField, kEnum };

Shape Child(Shape s, uint32_t number) {
    switch (s) {
        case kSet:
            return number == 1 ? kFile : kNoShape;
        case kFile:
            return number == 4 ? kMessage : number == 5 ? kEnum : number == 7 ? kField : kNoShape;
        case kMessage:
            return number == 2 || number == 6 ? kField
                   : number == 3              ? kMessage
                   : number == 4              ? kEnum
                                              : kNoShape;
        default:
            return kNoShape;
    }
}

struct Checker {
    const char* base;
    const char* error = nullptr;
    std::vector<std::pair<const char*, size_t>>* files;  // top-level file elements
    std::vector<const char*>* fileLengths;

    // Returns where reading stopped; sets `error` on malformed data.
    const char* Scan(const char* p, const char* end, Shape shape, int depth) {
        while (p < end) {
            const char* tagAt = p;
            uint64_t tag;
            const char* q = ReadVarint(p, end, &tag);
            if (!q || tag > UINT32_MAX || (tag >> 3) == 0) {
                if (shape == kSet) return tagAt;  // an unreadable top-level tag ends the set
                error = tagAt;
                return nullptr;
            }
            p = q;
            uint32_t number = static_cast<uint32_t>(tag >> 3);
            int wire = static_cast<int>(tag & 7);
            if (wire == kBytes) {
                uint64_t len;
                q = ReadVarint(p, end, &len);
                if (!q || len > static_cast<uint64_t>(end - q)) {
                    error = p;
                    return nullptr;
                }
                Shape sub = Child(shape, number);
                if (sub != kNoShape) {
                    if (depth >= kMaxSchemaDepth) {
                        error = p;
                        return nullptr;
                    }
                    if (!Scan(q, q + len, sub, depth + 1)) return nullptr;
                    if (shape == kSet) {
                        files->emplace_back(q, static_cast<size_t>(len));
                        fileLengths->push_back(p);
                    }
                }
                p = q + len;
                continue;
            }
            q = SkipValue(p, end, wire, number);
            if (!q) {
                error = p;
                return nullptr;
            }
            p = q;
        }
        return p;
    }
};

bool HasDefect(const gp::FieldDescriptorProto& f, bool extension) {
    if (f.name().empty()) return true;
    if ((f.type() == gp::FieldDescriptorProto::TYPE_MESSAGE ||
         f.type() == gp::FieldDescriptorProto::TYPE_ENUM) &&
        f.type_name().empty())
        return true;
    return extension && f.extendee().empty();
}

bool HasDefect(const gp::EnumDescriptorProto& e) {
    for (const auto& v : e.value())
        if (v.name().empty()) return true;
    return false;
}

bool HasDefect(const gp::DescriptorProto& m) {
    for (const auto& f : m.field())
        if (HasDefect(f, false)) return true;
    for (const auto& f : m.extension())
        if (HasDefect(f, true)) return true;
    for (const auto& n : m.nested_type())
        if (HasDefect(n)) return true;
    for (const auto& e : m.enum_type())
        if (HasDefect(e)) return true;
    return false;
}

bool HasDefect(const gp::FileDescriptorProto& file) {
    for (const auto& m : file.message_type())
        if (HasDefect(m)) return true;
    for (const auto& e : file.enum_type())
        if (HasDefect(e)) return true;
    for (const auto& f : file.extension())
        if (HasDefect(f, true)) return true;
    return false;
}

}  // namespace

// ---- Installing ------------------------------------------------------------------------------

class Installer {
  public:
    explicit Installer(Database* db) : db_(db) {}

    void File(const gp::FileDescriptorProto& file) {
        bool proto3 = file.syntax() == "proto3";
        std::string prefix = file.package().empty() ? std::string() : "." + file.package();
        for (const auto& m : file.message_type()) Message(prefix, m, proto3);
        for (const auto& e : file.enum_type()) Enum(prefix, e);
        for (const auto& f : file.extension()) Extension(f, proto3);
    }

    void Finish() {
        for (Type* t : touched_) db_->Reindex(t);
    }

  private:
    void Message(const std::string& prefix, const gp::DescriptorProto& m, bool proto3) {
        std::string name = prefix + "." + m.name();
        Type* t = db_->Get(name);
        touched_.insert(t);
        bool mapEntry = m.options().map_entry();
        t->kind = mapEntry ? Kind::kMap : Kind::kMessage;
        t->proto3 = proto3 || mapEntry;  // map entries always follow proto3 rules
        t->oneofs.clear();
        for (const auto& o : m.oneof_decl()) t->oneofs.push_back(o.name());
        for (const auto& f : m.field()) Install(t, f, proto3);
        for (const auto& n : m.nested_type()) Message(name, n, proto3);
        for (const auto& e : m.enum_type()) Enum(name, e);
        for (const auto& f : m.extension()) Extension(f, proto3);
    }

    void Enum(const std::string& prefix, const gp::EnumDescriptorProto& e) {
        Type* t = db_->Get(prefix + "." + e.name());
        touched_.insert(t);
        t->kind = Kind::kEnum;
        t->proto3 = false;
        t->oneofs.clear();
        for (const auto& v : e.value()) {
            Field* f = Slot(t, v.name(), v.number());
            f->type = kTNone;
            f->repeated = f->packed = f->hasDefault = false;
            f->defaultValue.clear();
            f->oneofIndex = -1;
            f->ref = t;
        }
    }

    void Extension(const gp::FieldDescriptorProto& f, bool proto3) {
        Type* t = db_->Get(f.extendee());
        touched_.insert(t);
        Install(t, f, proto3);
    }

    void Install(Type* t, const gp::FieldDescriptorProto& fd, bool proto3) {
        Field* f = Slot(t, fd.name(), fd.number());
        int type = fd.has_type() ? static_cast<int>(fd.type()) : 0;
        f->type = static_cast<uint8_t>(type >= 1 && type <= 18 ? type : 0);
        f->repeated = fd.label() == gp::FieldDescriptorProto::LABEL_REPEATED;
        f->ref = nullptr;
        if (f->type == kTMessage || f->type == kTEnum) {
            f->ref = db_->Get(fd.type_name());
            touched_.insert(f->ref);
        }
        f->hasDefault = fd.has_default_value();
        f->defaultValue = fd.default_value();
        f->oneofIndex = fd.has_oneof_index() ? fd.oneof_index() : -1;
        f->packed = false;
        if (f->repeated && IsPackable(f->type))
            f->packed = fd.options().has_packed() ? fd.options().packed() : proto3;
    }

    // The field for (name, number): updated in place when both keys name it, otherwise a new field
    // that takes over whichever keys it reuses.
    Field* Slot(Type* t, const std::string& name, int32_t number) {
        Field* byName = t->FindName(name);
        auto it = t->byNumber.find(number);
        Field* byNumber = it == t->byNumber.end() ? nullptr : it->second;
        if (byName && byName == byNumber) return byName;
        auto owned = std::make_unique<Field>();
        Field* f = owned.get();
        f->name = name;
        f->number = number;
        f->owner = t;
        t->owned.push_back(std::move(owned));
        t->byName.erase(name);
        t->byName.emplace(std::string_view(f->name), f);
        ++t->version;
        t->byNumber[number] = f;
        for (Field* old : {byName, byNumber}) {
            if (!old || old == f) continue;
            bool reachable = t->FindName(old->name) == old;
            auto n = t->byNumber.find(old->number);
            reachable = reachable || (n != t->byNumber.end() && n->second == old);
            if (!reachable) db_->Retire(t, old);
        }
        return f;
    }

    Database* db_;
    std::unordered_set<Type*> touched_;
};

Type* Database::Get(const std::string& fullName) {
    auto it = types_.find(fullName);
    if (it != types_.end()) {
        Type* t = it->second.get();
        if (!t->live) {
            t->live = true;
            t->kind = Kind::kMessage;
            t->proto3 = false;
        }
        return t;
    }
    auto t = std::make_unique<Type>();
    t->name = fullName;
    Type* raw = t.get();
    types_.emplace(fullName, std::move(t));
    return raw;
}

void Database::Retire(Type* t, Field* f) {
    for (auto& o : t->owned) {
        if (o.get() == f) {
            retired_.push_back(std::move(o));
            std::swap(o, t->owned.back());
            t->owned.pop_back();
            return;
        }
    }
}

void Database::Reindex(Type* t) {
    ++t->version;
    for (auto& [name, f] : t->byName) f->skipZero = t->proto3 && !f->repeated && f->oneofIndex < 0;
    for (auto& [n, f] : t->byNumber) f->skipZero = t->proto3 && !f->repeated && f->oneofIndex < 0;
    t->sorted.clear();
    t->sorted.reserve(t->byNumber.size());
    for (auto& [n, f] : t->byNumber) t->sorted.push_back(f);
    std::sort(t->sorted.begin(), t->sorted.end(), [](Field* a, Field* b) { return a->number < b->number; });
    for (size_t i = 0; i < t->sorted.size(); ++i) t->sorted[i]->sortedIndex = static_cast<uint32_t>(i);
    t->dense.clear();
    constexpr int32_t kDenseLimit = 1024;
    if (!t->sorted.empty() && t->sorted.front()->number >= 0 && t->sorted.back()->number < kDenseLimit) {
        t->dense.assign(static_cast<size_t>(t->sorted.back()->number) + 1, nullptr);
        for (Field* f : t->sorted) t->dense[static_cast<size_t>(f->number)] = f;
    }
}

void Database::Purge() {
    if (busy == 0) retired_.clear();
}

LoadResult Database::Load(const char* data, size_t size) {
    std::vector<std::pair<const char*, size_t>> files;
    std::vector<const char*> lengths;
    Checker checker{data, nullptr, &files, &lengths};
    const char* stop = checker.Scan(data, data + size, kSet, 0);
    if (!stop) return {false, static_cast<size_t>(checker.error - data) + 1};
    std::vector<gp::FileDescriptorProto> protos(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        if (files[i].second > INT32_MAX ||
            !protos[i].ParseFromArray(files[i].first, static_cast<int>(files[i].second)))
            return {false, static_cast<size_t>(lengths[i] - data) + 1};
    }
    // A defective schema installs nothing, so the loaded types stay as they were.
    for (const auto& p : protos)
        if (HasDefect(p)) return {false, size + 1};
    Purge();
    Installer installer(this);
    for (const auto& p : protos) installer.File(p);
    installer.Finish();
    return {true, static_cast<size_t>(stop - data) + 1};
}

void Database::ClearType(Type* t) {
    ++t->version;
    t->live = false;
    while (!t->owned.empty()) {
        retired_.push_back(std::move(t->owned.back()));
        t->owned.pop_back();
    }
    t->byName.clear();
    t->byNumber.clear();
    t->sorted.clear();
    t->dense.clear();
    t->oneofs.clear();
}

void Database::Clear() {
    Purge();
    for (auto& [name, t] : types_) ClearType(t.get());
}

void Database::ClearField(Type* t, Field* f) {
    Purge();
    if (t->FindName(f->name) == f) t->byName.erase(f->name);
    auto it = t->byNumber.find(f->number);
    if (it != t->byNumber.end() && it->second == f) t->byNumber.erase(it);
    Retire(t, f);
    Reindex(t);
}

Type* Database::First() const {
    for (auto& [name, t] : types_)
        if (t->live) return t.get();
    return nullptr;
}

Type* Database::Next(std::string_view name) const {
    auto it = types_.find(name);
    if (it == types_.end() || !it->second->live) return nullptr;
    for (++it; it != types_.end(); ++it)
        if (it->second->live) return it->second.get();
    return nullptr;
}

}  // namespace binding::pb
