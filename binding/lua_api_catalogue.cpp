#include "binding/lua_api_catalogue.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>

#include "binding/lua_object.h"
#include "binding/lua_type_name.h"
#include "engine/type_name.h"

namespace binding {
namespace {

thread_local LuaApiCatalogue* tCurrent = nullptr;

bool HandWritten(const LuaApiMember& m) {
    using Via = LuaApiMember::Via;
    return !m.types &&
           (m.via == Via::Function || m.via == Via::Var || m.via == Via::StaticVar || m.via == Via::Indexer);
}

// Whether a doc row's kind fits how the member was registered.
bool Fits(LuaApiMember::Via via, LuaApiKind kind) {
    using K = LuaApiKind;
    using Via = LuaApiMember::Via;
    switch (via) {
        case Via::Function:
            return kind == K::Constructor || kind == K::Method || kind == K::Function;
        case Via::Var:
            return kind == K::Property || kind == K::Callback;
        case Via::StaticVar:
            return kind == K::ClassValue || kind == K::Callback;
        case Via::Indexer:
            return kind == K::Indexer;
        default:
            return kind == K::Unset;
    }
}

// By LuaApiKind, LuaApiAccess and LuaApiClass::Form value.
constexpr const char* kKindNames[] = {"?",        "constructor", "method",   "class function",
                                      "property", "class value", "callback", "constant",
                                      "indexer",  "field",       "preload"};
constexpr const char* kAccessNames[] = {"", "read/write", "read-only", "write-only"};
static_assert(std::size(kKindNames) == static_cast<std::size_t>(LuaApiKind::Preload) + 1);
static_assert(std::size(kAccessNames) == static_cast<std::size_t>(LuaApiAccess::WriteOnly) + 1);
constexpr const char* kFormNames[] = {"Class", "Static class (class-wide members only)",
                                      "Members of the module itself", "Modules that `require` opens"};
static_assert(std::size(kFormNames) == static_cast<std::size_t>(LuaApiClass::Form::Preload) + 1);
const char* KindName(LuaApiKind kind) {
    return kKindNames[static_cast<int>(kind)];
}
const char* AccessName(LuaApiAccess access) {
    return kAccessNames[static_cast<int>(access)];
}

std::string Join(const std::vector<std::string>& parts, const char* sep) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += sep;
        out += parts[i];
    }
    return out;
}

std::string Qualified(const std::string& owner, const std::string& member) {
    if (owner.empty()) return member;
    return member == LuaApiMemberDoc::kIndexerName ? owner + member : owner + "." + member;
}

// A cell of a Markdown table: a '|' would end it.
std::string Cell(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '|') out += '\\';
        out += c;
    }
    return out;
}

// The anchor a Markdown renderer gives a heading: lower case, letters, digits, '-' and '_', spaces as '-'.
std::string Anchor(std::string_view heading) {
    std::string out;
    for (char c : heading) {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else if (c == ' ')
            out += '-';
    }
    return out;
}

std::string Heading(const LuaApiClass& c) {
    switch (c.form) {
        case LuaApiClass::Form::Module:
            return c.name.empty() ? "Globals" : "Module " + c.name;
        default:
            return c.name;
    }
}

// The names a hand-written signature gives as types that are neither Lua types nor known classes. A
// word followed by ':' names a parameter; "function(" opens a callback's parameters.
std::vector<std::string> UnknownTypes(std::string_view sig, const std::set<std::string>& classes) {
    static const std::set<std::string, std::less<>> lua = {
        "nil", "boolean", "integer", "number", "string", "table", "function", "any", "thread", "userdata"};
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; };
    std::vector<std::string> out;
    for (std::size_t i = 0; i < sig.size();) {
        if (!word(sig[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < sig.size() && word(sig[end])) ++end;
        const std::string_view token = sig.substr(i, end - i);
        std::size_t next = end;
        while (next < sig.size() && sig[next] == ' ') ++next;
        const char after = next < sig.size() ? sig[next] : '\0';
        const bool name = after == ':' || (token == "function" && after == '(') ||
                          token.find_first_not_of('.') == std::string_view::npos;
        if (!name && !lua.contains(token) && !classes.contains(std::string(token))) out.emplace_back(token);
        i = end;
    }
    return out;
}

std::string Folder(const LuaApiClass& c) {
    if (c.files.empty()) return "(unknown)";
    const std::string& f = c.files.front();
    const auto slash = f.find('/');
    return slash == std::string::npos ? std::string(".") : f.substr(0, slash);
}

// A file path relative to the source root (the folder holding binding/), or the path itself when it
// lies elsewhere.
std::string SourceRelativePath(std::string_view path) {
    // This file's own path tells where the source root is.
    static const std::string root = [] {
        std::string self = __FILE__;
        const std::string tail = "binding/lua_api_catalogue.cpp";
        return self.ends_with(tail) ? self.substr(0, self.size() - tail.size()) : std::string();
    }();
    if (!root.empty() && path.starts_with(root)) path.remove_prefix(root.size());
    return std::string(path);
}

}  // namespace

namespace detail {
std::string ClassTypeName(const ClassInfo* cls, const std::type_info& type) {
    if (cls) return cls->name;
    return "<" + engine::DemangledName(type) + ">";
}
}  // namespace detail

LuaApiCatalogue::Recording::Recording(LuaApiCatalogue& catalogue) {
    if (tCurrent) throw std::logic_error("a script API catalogue is already being recorded on this thread");
    tCurrent = &catalogue;
}

LuaApiCatalogue::Recording::~Recording() {
    tCurrent = nullptr;
}

LuaApiCatalogue* LuaApiCatalogue::Current() {
    return tCurrent;
}

LuaApiClass& LuaApiCatalogue::Owner(const std::string& name) {
    auto [it, added] = byName_.try_emplace(name, classes_.size());
    if (added) {
        classes_.emplace_back();
        classes_.back().name = name;
        classes_.back().form = LuaApiClass::Form::Module;
        classes_.back().module = name;
    }
    return classes_[it->second];
}

void LuaApiCatalogue::BeginOwner(const std::string& name, const std::string& module, LuaApiClass::Form form,
                                 const std::string& base, const char* file) {
    const bool known = byName_.contains(name);
    LuaApiClass& c = Owner(name);
    // Registering a class again adds to it; the first registration says what it is.
    if (!known) {
        c.module = module;
        c.form = form;
        c.base = base;
    }
    if (file) {
        std::string path = SourceRelativePath(file);
        if (std::find(c.files.begin(), c.files.end(), path) == c.files.end())
            c.files.push_back(std::move(path));
    }
}

void LuaApiCatalogue::AddMember(const std::string& owner, LuaApiMember member) {
    LuaApiClass& c = Owner(owner);
    last_ = {byName_[owner], c.members.size()};
    for (std::size_t i = 0; i < c.members.size(); ++i) {
        // Registered again under the same name: the later registration is the one scripts reach.
        if (c.members[i].name == member.name) {
            c.members[i] = std::move(member);
            last_.second = i;
            return;
        }
    }
    c.members.push_back(std::move(member));
}

void LuaApiCatalogue::DeriveLast(const std::string& owner, LuaApiKind kind, LuaApiTypesFn types) {
    auto it = byName_.find(owner);
    if (it == byName_.end() || it->second != last_.first) return;
    LuaApiMember& m = classes_[it->second].members.at(last_.second);
    m.kind = kind;
    m.types = types;
}

void LuaApiCatalogue::AddConstant(const std::string& owner, const char* name, LuaApiTypesFn types,
                                  lua_State* L) {
    LuaApiMember m{LuaApiMember::Via::Constant, name, LuaApiAccess::None, LuaApiKind::Constant, types};
    switch (lua_type(L, -1)) {
        case LUA_TSTRING:
            m.value = "\"" + std::string(lua_tostring(L, -1)) + "\"";
            break;
        case LUA_TNUMBER:
            lua_pushvalue(L, -1);
            m.value = lua_tostring(L, -1);
            lua_pop(L, 1);
            break;
        case LUA_TBOOLEAN:
            m.value = lua_toboolean(L, -1) ? "true" : "false";
            break;
        default:
            m.value = luaL_typename(L, -1);
            break;
    }
    AddMember(owner, std::move(m));
}

void LuaApiCatalogue::AddUnregisteredFields(const std::string& owner, lua_State* L) {
    const int t = lua_gettop(L);
    if (!lua_istable(L, t)) return;
    const LuaApiClass& c = Owner(owner);
    std::vector<std::pair<std::string, std::string>> found;
    lua_pushnil(L);
    while (lua_next(L, t) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING) {
            std::string key = lua_tostring(L, -2);
            const bool known = std::any_of(c.members.begin(), c.members.end(),
                                           [&](const LuaApiMember& m) { return m.name == key; });
            // Metamethods and the class's bookkeeping are not for scripts; nested classes are their own.
            if (!known && !key.starts_with("__") && !byName_.contains(Qualified(owner, key)))
                found.emplace_back(std::move(key), luaL_typename(L, -1));
        }
        lua_pop(L, 1);
    }
    // lua_next's order depends on the table's layout, not on the registration.
    std::sort(found.begin(), found.end());
    for (auto& [key, type] : found)
        AddMember(owner,
                  {LuaApiMember::Via::Field, key, LuaApiAccess::None, LuaApiKind::Field, nullptr, type});
}

void LuaApiCatalogue::AddDocs(std::span<const LuaApiClassDoc> docs, const char* file) {
    const std::string path = file ? SourceRelativePath(file) : std::string();
    for (const LuaApiClassDoc& c : docs) {
        if (c.text) {
            Doc& d = classDocs_[c.name];
            d.text = c.text;
            d.file = path;
            ++d.given;
        }
        for (const LuaApiMemberDoc& m : c.members) {
            Doc& d = memberDocs_[{c.name, m.name}];
            d.text = m.text ? m.text : "";
            d.signature = m.signature ? m.signature : "";
            d.kind = m.kind;
            d.file = path;
            ++d.given;
        }
    }
}

const LuaApiCatalogue::Doc* LuaApiCatalogue::FindDoc(const std::string& owner,
                                                     const std::string& member) const {
    if (member.empty()) {
        auto it = classDocs_.find(owner);
        return it == classDocs_.end() ? nullptr : &it->second;
    }
    auto it = memberDocs_.find({owner, member});
    return it == memberDocs_.end() ? nullptr : &it->second;
}

std::string LuaApiCatalogue::TextOf(const std::string& owner, const std::string& member) const {
    const Doc* d = FindDoc(owner, member);
    return d ? d->text : std::string();
}

LuaApiKind LuaApiCatalogue::KindOf(const LuaApiClass& owner, const LuaApiMember& member) const {
    if (member.kind == LuaApiKind::Property || member.kind == LuaApiKind::ClassValue) {
        // A value the scripts set to a function for the host to call.
        const LuaApiTypes t = member.types();
        if (!t.results.empty() && t.results.front().starts_with("function")) return LuaApiKind::Callback;
    }
    if (member.kind != LuaApiKind::Unset) return member.kind;
    if (member.via == LuaApiMember::Via::Preload) return LuaApiKind::Preload;
    const Doc* d = FindDoc(owner.name, member.name);
    return d ? d->kind : LuaApiKind::Unset;
}

std::string LuaApiCatalogue::SignatureOf(const LuaApiClass& owner, const LuaApiMember& member) const {
    if (member.via == LuaApiMember::Via::Field) return member.value;
    if (!member.types) {
        const Doc* d = FindDoc(owner.name, member.name);
        return d ? d->signature : std::string();
    }
    const LuaApiTypes t = member.types();
    switch (member.kind) {
        case LuaApiKind::Constructor:
        case LuaApiKind::Method:
        case LuaApiKind::Function: {
            std::string s = "(" + Join(t.params, ", ") + ")";
            if (!t.results.empty()) s += " -> " + Join(t.results, ", ");
            return s;
        }
        case LuaApiKind::Constant:
            return Join(t.results, ", ") + " = " + member.value;
        default:
            return Join(t.results, ", ");
    }
}

std::vector<std::string> LuaApiCatalogue::Problems() const {
    std::vector<std::string> out;
    std::set<std::string> classNames;
    for (const LuaApiClass& c : classes_)
        if (c.form == LuaApiClass::Form::Class || c.form == LuaApiClass::Form::StaticClass)
            classNames.insert(c.name);
    for (const LuaApiClass& c : classes_) {
        const std::string file = c.files.empty() ? std::string("(unknown file)") : c.files.front();
        const bool isClass = c.form == LuaApiClass::Form::Class || c.form == LuaApiClass::Form::StaticClass;
        if (isClass && TextOf(c.name).empty()) out.push_back(file + ": " + c.name + " has no description");
        for (const LuaApiMember& m : c.members) {
            const std::string what = file + ": " + Qualified(c.name, m.name);
            const Doc* d = FindDoc(c.name, m.name);
            if (!d || d->text.empty()) {
                out.push_back(what + " has no description");
                continue;
            }
            if (HandWritten(m)) {
                if (d->signature.empty() || !Fits(m.via, d->kind))
                    out.push_back(what +
                                  " has a wrapper of its own: its doc row says what it is and gives its "
                                  "signature (LuaApiMemberDoc::Method, ::Property, ...)");
                for (const std::string& t : UnknownTypes(d->signature, classNames))
                    out.push_back(what + ": its signature names " + t +
                                  ", which is no Lua type or registered class");
            } else if (!d->signature.empty() || d->kind != LuaApiKind::Unset) {
                out.push_back(what +
                              " takes its types from the code: its doc row gives only its name and text");
            }
            if (m.types && SignatureOf(c, m).find('<') != std::string::npos)
                out.push_back(what + " names a C++ class that is not registered: " + SignatureOf(c, m));
        }
    }
    for (const auto& [name, d] : classDocs_) {
        if (!byName_.contains(name))
            out.push_back(d.file + ": the docs describe " + name + ", which is not registered");
        else if (d.given > 1)
            out.push_back(d.file + ": " + name + " is described more than once");
    }
    for (const auto& [key, d] : memberDocs_) {
        const std::string what = Qualified(key.first, key.second);
        const std::string& member = key.second;  // a structured binding cannot be captured in C++20
        auto it = byName_.find(key.first);
        const bool registered =
            it != byName_.end() &&
            std::any_of(classes_[it->second].members.begin(), classes_[it->second].members.end(),
                        [&](const LuaApiMember& m) { return m.name == member; });
        if (!registered)
            out.push_back(d.file + ": the docs describe " + what + ", which is not registered");
        else if (d.given > 1)
            out.push_back(d.file + ": " + what + " is described more than once");
    }
    return out;
}

std::string LuaApiCatalogue::Markdown() const {
    // Folders in the order they first register a class, each with its classes in registration order.
    std::vector<std::pair<std::string, std::vector<const LuaApiClass*>>> folders;
    for (const LuaApiClass& c : classes_) {
        const std::string folder = Folder(c);
        auto it =
            std::find_if(folders.begin(), folders.end(), [&](const auto& f) { return f.first == folder; });
        if (it == folders.end()) it = folders.insert(folders.end(), {folder, {}});
        it->second.push_back(&c);
    }

    std::ostringstream out;
    out << "## Contents\n\n";
    for (const auto& [folder, list] : folders) {
        out << "- **" << folder << "/**:";
        for (std::size_t i = 0; i < list.size(); ++i)
            out << (i ? ", " : " ") << "[" << Heading(*list[i]) << "](#" << Anchor(Heading(*list[i])) << ")";
        out << "\n";
    }
    for (const auto& [folder, list] : folders) {
        out << "\n## " << folder << "/\n";
        for (const LuaApiClass* c : list) {
            out << "\n### " << Heading(*c) << "\n\n";
            out << kFormNames[static_cast<int>(c->form)];
            if (c->form == LuaApiClass::Form::Class || c->form == LuaApiClass::Form::StaticClass)
                out << (c->module.empty() ? " in the globals" : " in module `" + c->module + "`");
            if (!c->base.empty()) out << ", base [`" << c->base << "`](#" << Anchor(c->base) << ")";
            out << ". Registered in ";
            for (std::size_t i = 0; i < c->files.size(); ++i)
                out << (i ? ", " : "") << "`" << c->files[i] << "`";
            out << ".\n";
            if (const std::string text = TextOf(c->name); !text.empty()) out << "\n" << text << "\n";
            if (c->members.empty()) continue;
            out << "\n| Member | Kind | Signature | Description |\n|---|---|---|---|\n";
            for (const LuaApiMember& m : c->members) {
                const LuaApiKind kind = KindOf(*c, m);
                std::string kindText = KindName(kind);
                if (m.access != LuaApiAccess::None) kindText += std::string(", ") + AccessName(m.access);
                const std::string sig = SignatureOf(*c, m);
                out << "| `" << Cell(m.name) << "` | " << kindText << " | "
                    << (sig.empty() ? std::string() : "`" + Cell(sig) + "`") << " | "
                    << Cell(TextOf(c->name, m.name)) << " |\n";
            }
        }
    }
    return out.str();
}

}  // namespace binding
