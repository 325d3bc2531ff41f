#include "binding/lua_registrar.h"

#include <exception>
#include <stdexcept>
#include <string>

namespace binding {
namespace {

// Keys of a class table's own bookkeeping (light userdata, so no script name can collide).
char kGetters, kSetters, kStaticGetters, kStaticSetters, kThisGet, kThisSet, kBase;

// Runs the wrapped function (second upvalue); a C++ exception becomes a Lua error.
int Trampoline(lua_State* L) {
    auto fn = reinterpret_cast<lua_CFunction>(lua_touserdata(L, lua_upvalueindex(2)));
    {
        std::string message;
        try {
            return fn(L);
        } catch (const std::exception& e) {
            message = e.what();
        }
        lua_pushlstring(L, message.data(), message.size());
    }
    return lua_error(L);
}

// Pushes t[key] where key is a light-userdata key; nil when absent.
void RawGetKey(lua_State* L, int t, char* key) {
    lua_pushlightuserdata(L, key);
    lua_rawget(L, t);
}

// Pushes the sub-table of class table `cls` under key, creating it.
void SubTable(lua_State* L, int cls, char* key) {
    RawGetKey(L, cls, key);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushlightuserdata(L, key);
    lua_pushvalue(L, -2);
    lua_rawset(L, cls);
}

// Pushes the accessor stored under name (at index nameIdx) in the sub-table key of class table m;
// true when one was found, else pushes nothing.
bool FindAccessor(lua_State* L, int m, char* key, int nameIdx) {
    RawGetKey(L, m, key);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    lua_pushvalue(L, nameIdx);
    lua_rawget(L, -2);
    lua_remove(L, -2);
    if (lua_isfunction(L, -1)) return true;
    lua_pop(L, 1);
    return false;
}

// Whether the sub-table key of class table m has an accessor under name (at index nameIdx).
bool HasAccessor(lua_State* L, int m, char* key, int nameIdx) {
    if (!FindAccessor(L, m, key, nameIdx)) return false;
    lua_pop(L, 1);
    return true;
}

// Raises "<class> has no writable member '<key>'" for the key at 2, the class being upvalue 1.
int NoWritableMember(lua_State* L) {
    lua_getfield(L, lua_upvalueindex(1), "__name");
    const char* cls = lua_tostring(L, -1);
    const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : luaL_typename(L, 2);
    return luaL_error(L, "%s has no writable member '%s'", cls ? cls : "object", key);
}

// Moves from the class table on top to its base (replacing it); false (and popped) at the root.
bool ToBase(lua_State* L) {
    RawGetKey(L, lua_gettop(L), &kBase);
    lua_remove(L, -2);
    if (lua_istable(L, -1)) return true;
    lua_pop(L, 1);
    return false;
}

// obj[key] on an instance: a member of the class chain, then an instance getter, then a class-wide
// getter, then the indexer.
int InstanceIndex(lua_State* L) {
    lua_settop(L, 2);
    lua_pushvalue(L, lua_upvalueindex(1));
    do {
        int m = lua_gettop(L);
        lua_pushvalue(L, 2);
        lua_rawget(L, m);
        if (!lua_isnil(L, -1)) return 1;
        lua_pop(L, 1);
        if (FindAccessor(L, m, &kGetters, 2)) {
            lua_pushvalue(L, 1);
            lua_call(L, 1, 1);
            return 1;
        }
        if (FindAccessor(L, m, &kStaticGetters, 2)) {
            lua_call(L, 0, 1);
            return 1;
        }
    } while (ToBase(L));
    if (lua_type(L, 2) == LUA_TSTRING) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    do {
        RawGetKey(L, lua_gettop(L), &kThisGet);
        if (lua_isfunction(L, -1)) {
            lua_pushvalue(L, 1);
            lua_pushvalue(L, 2);
            lua_call(L, 2, 1);
            return 1;
        }
        lua_pop(L, 1);
    } while (ToBase(L));
    lua_pushnil(L);
    return 1;
}

int InstanceNewIndex(lua_State* L) {
    lua_settop(L, 3);
    lua_pushvalue(L, lua_upvalueindex(1));
    do {
        int m = lua_gettop(L);
        if (FindAccessor(L, m, &kSetters, 2)) {
            lua_pushvalue(L, 1);
            lua_pushvalue(L, 3);
            lua_call(L, 2, 0);
            return 0;
        }
        if (FindAccessor(L, m, &kStaticSetters, 2)) {
            lua_pushvalue(L, 3);
            lua_call(L, 1, 0);
            return 0;
        }
    } while (ToBase(L));
    lua_pushvalue(L, lua_upvalueindex(1));
    while (lua_type(L, 2) != LUA_TSTRING) {
        RawGetKey(L, lua_gettop(L), &kThisSet);
        if (lua_isfunction(L, -1)) {
            lua_pushvalue(L, 1);
            lua_pushvalue(L, 2);
            lua_pushvalue(L, 3);
            lua_call(L, 3, 0);
            return 0;
        }
        lua_pop(L, 1);
        if (!ToBase(L)) break;
    }
    return NoWritableMember(L);
}

// Class.key: a member of the base chain, then a class-wide getter.
int StaticIndex(lua_State* L) {
    lua_settop(L, 2);
    lua_pushvalue(L, lua_upvalueindex(1));
    do {
        int m = lua_gettop(L);
        lua_pushvalue(L, 2);
        lua_rawget(L, m);
        if (!lua_isnil(L, -1)) return 1;
        lua_pop(L, 1);
        if (FindAccessor(L, m, &kStaticGetters, 2)) {
            lua_call(L, 0, 1);
            return 1;
        }
    } while (ToBase(L));
    lua_pushnil(L);
    return 1;
}

// Class.key = value: a class-wide setter; a member without one (read-only, or an instance's) is an
// error, since a plain field would hide its getter; any other key becomes a plain field of the class
// table.
int StaticNewIndex(lua_State* L) {
    lua_settop(L, 3);
    lua_pushvalue(L, lua_upvalueindex(1));
    bool member = false;
    do {
        const int m = lua_gettop(L);
        if (FindAccessor(L, m, &kStaticSetters, 2)) {
            lua_pushvalue(L, 3);
            lua_call(L, 1, 0);
            return 0;
        }
        member = member || HasAccessor(L, m, &kStaticGetters, 2) || HasAccessor(L, m, &kGetters, 2) ||
                 HasAccessor(L, m, &kSetters, 2);
    } while (ToBase(L));
    if (member) return NoWritableMember(L);
    lua_rawset(L, 1);
    return 0;
}

}  // namespace

Registrar::Registrar(lua_State* L, const char* file)
    : L_(L), top_(lua_gettop(L)), api_(LuaApiCatalogue::Current()), file_(file) {
    lua_pushvalue(L_, LUA_GLOBALSINDEX);
}

Registrar::~Registrar() {
    lua_settop(L_, top_);
}

std::string Registrar::FullName(std::string_view name) const {
    std::string full = JoinedNames(names_.size());
    if (!full.empty()) full += '.';
    return full + std::string(name);
}

std::string Registrar::JoinedNames(std::size_t count) const {
    std::string full;
    for (std::size_t i = 0; i < count; ++i) {
        if (names_[i].empty()) continue;
        if (!full.empty()) full += '.';
        full += names_[i];
    }
    return full;
}

std::string Registrar::CurrentName() const {
    if (!kinds_.empty() && kinds_.back() == Kind::Preload) return "package.preload";
    return JoinedNames(names_.size());
}

void Registrar::RecordOwner(LuaApiClass::Form form, const std::string& base) {
    if (api_) api_->BeginOwner(CurrentName(), JoinedNames(names_.size() - 1), form, base, file_);
}

void Registrar::Record(LuaApiMember::Via via, const char* name, bool get, bool set) {
    if (!api_) return;
    LuaApiMember m{via, name};
    if (via != LuaApiMember::Via::Function && via != LuaApiMember::Via::Preload)
        m.access = get && set ? LuaApiAccess::ReadWrite
                   : get      ? LuaApiAccess::ReadOnly
                              : LuaApiAccess::WriteOnly;
    api_->AddMember(CurrentName(), std::move(m));
}

void Registrar::BeginModule(std::string_view name) {
    kinds_.push_back(Kind::Module);
    names_.emplace_back(name);
    if (name.empty()) {
        lua_pushvalue(L_, -1);
        return;
    }
    lua_pushlstring(L_, name.data(), name.size());
    lua_rawget(L_, -2);
    if (lua_istable(L_, -1)) return;
    lua_pop(L_, 1);
    lua_newtable(L_);
    lua_pushlstring(L_, name.data(), name.size());
    lua_pushvalue(L_, -2);
    lua_rawset(L_, -4);
}

void Registrar::EndModule() {
    if (kinds_.empty() || kinds_.back() != Kind::Module)
        throw std::logic_error("EndModule without BeginModule");
    kinds_.pop_back();
    names_.pop_back();
    lua_pop(L_, 1);
}

void Registrar::BeginClassTable(std::string_view name, const std::string& fullName, const char* baseName) {
    kinds_.push_back(Kind::Class);
    names_.emplace_back(name);
    // One class table per name and state: registering again adds to it.
    luaL_newmetatable(L_, fullName.c_str());
    int cls = lua_gettop(L_);
    MarkObjectMetatable(L_, cls);
    lua_pushstring(L_, fullName.c_str());
    lua_setfield(L_, cls, "__name");
    lua_pushvalue(L_, cls);
    lua_pushcclosure(L_, InstanceIndex, 1);
    lua_setfield(L_, cls, "__index");
    lua_pushvalue(L_, cls);
    lua_pushcclosure(L_, InstanceNewIndex, 1);
    lua_setfield(L_, cls, "__newindex");
    if (baseName) {
        lua_getfield(L_, LUA_REGISTRYINDEX, baseName);
        if (lua_istable(L_, -1)) {
            lua_pushlightuserdata(L_, &kBase);
            lua_insert(L_, -2);
            lua_rawset(L_, cls);
        } else {
            lua_pop(L_, 1);
        }
    }
    lua_newtable(L_);
    lua_pushvalue(L_, cls);
    lua_pushcclosure(L_, StaticIndex, 1);
    lua_setfield(L_, -2, "__index");
    lua_pushvalue(L_, cls);
    lua_pushcclosure(L_, StaticNewIndex, 1);
    lua_setfield(L_, -2, "__newindex");
    lua_setmetatable(L_, cls);
    // Visible in the enclosing module under its short name.
    lua_pushlstring(L_, name.data(), name.size());
    lua_pushvalue(L_, cls);
    lua_rawset(L_, cls - 1);
}

void Registrar::BeginStaticClass(std::string_view name) {
    BeginClassTable(name, FullName(name), nullptr);
    RecordOwner(LuaApiClass::Form::StaticClass, {});
}

void Registrar::EndClass() {
    if (kinds_.empty() || kinds_.back() != Kind::Class) throw std::logic_error("EndClass without BeginClass");
    if (api_) api_->AddUnregisteredFields(CurrentName(), L_);
    kinds_.pop_back();
    names_.pop_back();
    lua_pop(L_, 1);
}

void Registrar::PushFunction(lua_CFunction fn, double id) {
    lua_pushvalue(L_, -1);
    lua_pushlightuserdata(L_, reinterpret_cast<void*>(fn));
    lua_pushnumber(L_, id);
    lua_pushcclosure(L_, Trampoline, 3);
}

void Registrar::RegFunction(const char* name, lua_CFunction fn, double id) {
    PushFunction(fn, id);
    SetRaw(name);
    Record(LuaApiMember::Via::Function, name, true, false);
}

namespace {
void SetAccessor(Registrar& r, char* key, const char* name, lua_CFunction fn, double id) {
    if (!fn) return;
    lua_State* L = r.L();
    int cls = lua_gettop(L);
    SubTable(L, cls, key);
    lua_pushvalue(L, cls);
    r.PushFunction(fn, id);  // the closure's first upvalue is the sub-table; the class is one below
    lua_remove(L, -2);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}
}  // namespace

void Registrar::RegVar(const char* name, lua_CFunction get, lua_CFunction set, double getId, double setId) {
    SetAccessor(*this, &kGetters, name, get, getId);
    SetAccessor(*this, &kSetters, name, set, setId);
    Record(LuaApiMember::Via::Var, name, get, set);
}

void Registrar::RegStaticVar(const char* name, lua_CFunction get, lua_CFunction set, double getId,
                             double setId) {
    SetAccessor(*this, &kStaticGetters, name, get, getId);
    SetAccessor(*this, &kStaticSetters, name, set, setId);
    Record(LuaApiMember::Via::StaticVar, name, get, set);
}

void Registrar::RegThis(lua_CFunction get, lua_CFunction set, double getId, double setId) {
    int cls = lua_gettop(L_);
    if (get) {
        lua_pushlightuserdata(L_, &kThisGet);
        PushFunction(get, getId);
        lua_rawset(L_, cls);
    }
    if (set) {
        lua_pushlightuserdata(L_, &kThisSet);
        PushFunction(set, setId);
        lua_rawset(L_, cls);
    }
    Record(LuaApiMember::Via::Indexer, LuaApiMemberDoc::kIndexerName, get, set);
}

void Registrar::BeginPreLoad() {
    kinds_.push_back(Kind::Preload);
    names_.emplace_back();
    lua_getglobal(L_, "package");
    lua_getfield(L_, -1, "preload");
    lua_remove(L_, -2);
    RecordOwner(LuaApiClass::Form::Preload, {});
}

void Registrar::AddPreLoad(const char* moduleName, lua_CFunction opener, double id) {
    PushFunction(opener, id);
    SetRaw(moduleName);
    Record(LuaApiMember::Via::Preload, moduleName, true, false);
}

void Registrar::EndPreLoad() {
    if (kinds_.empty() || kinds_.back() != Kind::Preload)
        throw std::logic_error("EndPreLoad without BeginPreLoad");
    kinds_.pop_back();
    names_.pop_back();
    lua_pop(L_, 1);
}

}  // namespace binding
