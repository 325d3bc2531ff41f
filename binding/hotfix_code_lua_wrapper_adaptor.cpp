#include "binding/hotfix_code_lua_wrapper_adaptor.h"

#include <map>
#include <stdexcept>
#include <string>

namespace binding {
namespace {

struct Registry {
    double nextFuncId = 1;
    std::map<double, HostLuaFunction> luaCSFunctions;
};

// Process-wide and never cleared: functions outlive any one Lua state.
Registry& R() {
    static Registry registry;
    return registry;
}

// Per-state records, kept in the state's registry under these keys.
char kPreloadedTypes, kPreloadPrefixes;

// Pushes registry[key] (a table), creating it.
void PushStateTable(lua_State* L, char* key) {
    lua_pushlightuserdata(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushlightuserdata(L, key);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// Records name in registry[key]; false when it was there already.
bool RecordOnce(lua_State* L, char* key, std::string_view name) {
    PushStateTable(L, key);
    lua_pushlstring(L, name.data(), name.size());
    lua_rawget(L, -2);
    bool seen = lua_toboolean(L, -1);
    lua_pop(L, 1);
    if (!seen) {
        lua_pushlstring(L, name.data(), name.size());
        lua_pushboolean(L, 1);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
    return !seen;
}

double IdOf(HostLuaFunction fn) { return fn ? HotfixCodeLuaWrapperAdaptor::RegFunction(std::move(fn)) : 0; }

lua_CFunction EntryOr(double id) { return id != 0 ? &HotfixCodeLuaWrapperAdaptor::HotfixWrapperAdaptor : nullptr; }

std::string FormatId(double id) {
    // Ids are whole numbers; print them without a fraction, as a number would be.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", id);
    return buffer;
}

}  // namespace

double HotfixCodeLuaWrapperAdaptor::RegFunction(HostLuaFunction fn) {
    double id = R().nextFuncId;
    R().nextFuncId = id + 1;
    R().luaCSFunctions[id] = std::move(fn);
    return id;
}

int HotfixCodeLuaWrapperAdaptor::HotfixWrapperAdaptor(lua_State* L) {
    double id = Registrar::RunningId(L);
    auto it = R().luaCSFunctions.find(id);
    // An exception here reaches the registrar's trampoline, which raises it as a Lua error.
    if (it == R().luaCSFunctions.end() || !it->second)
        throw std::runtime_error("No Available Function to Handler " + FormatId(id));
    return it->second(L);
}

void RegHotfixFunction(Registrar& r, const char* name, HostLuaFunction fn) {
    double id = IdOf(std::move(fn));
    r.RegFunction(name, &HotfixCodeLuaWrapperAdaptor::HotfixWrapperAdaptor, id);
}

void RegHotfixVar(Registrar& r, const char* name, HostLuaFunction get, HostLuaFunction set) {
    double getId = IdOf(std::move(get));
    double setId = IdOf(std::move(set));
    r.RegVar(name, EntryOr(getId), EntryOr(setId), getId, setId);
}

void RegHotfixThis(Registrar& r, HostLuaFunction get, HostLuaFunction set) {
    double getId = IdOf(std::move(get));
    double setId = IdOf(std::move(set));
    r.RegThis(EntryOr(getId), EntryOr(setId), getId, setId);
}

void AddPreLoadHotFix(Registrar& r, const char* moduleName, HostLuaFunction opener, std::string_view hostType) {
    lua_State* L = r.L();
    if (!RecordOnce(L, &kPreloadedTypes, hostType)) return;
    double id = HotfixCodeLuaWrapperAdaptor::RegFunction(std::move(opener));
    r.AddPreLoad(moduleName, &HotfixCodeLuaWrapperAdaptor::HotfixWrapperAdaptor, id);
    auto dot = hostType.rfind('.');
    std::string_view ns = dot == std::string_view::npos ? std::string_view{} : hostType.substr(0, dot);
    if (!ns.empty()) RecordOnce(L, &kPreloadPrefixes, ns);
}

bool IsPreloadPrefix(lua_State* L, std::string_view ns) {
    PushStateTable(L, &kPreloadPrefixes);
    lua_pushlstring(L, ns.data(), ns.size());
    lua_rawget(L, -2);
    bool found = lua_toboolean(L, -1);
    lua_pop(L, 2);
    return found;
}

}  // namespace binding
