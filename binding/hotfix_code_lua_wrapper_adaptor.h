// Lua functions written in hot-update module code, behind one shared native entry.
//
// Module code hands host functions to the registration operations below while it registers its classes.
// Each function gets a process-wide numeric id (1, 2, 3, ... in registration order; never reused or
// cleared, so a new Lua state gets new ids when the module registers again), and what the scripts see
// is a closure of the shared entry HotfixWrapperAdaptor whose third upvalue holds that id.
#pragma once

#include <lua.hpp>

#include <functional>
#include <string_view>

#include "binding/lua_registrar.h"

namespace binding {

// A host Lua function: takes the state, returns the number of results it left on the stack.
using HostLuaFunction = std::function<int(lua_State*)>;

class HotfixCodeLuaWrapperAdaptor {
  public:
    // Stores fn under the next id and returns the id.
    static double RegFunction(HostLuaFunction fn);
    // The shared entry: runs the function registered under the running closure's id, or raises
    // "No Available Function to Handler <id>".
    static int HotfixWrapperAdaptor(lua_State* L);
};

// Registration operations for module code, used between the Registrar's Begin/End calls. A null
// function stands for a missing getter or setter (id 0).
void RegHotfixFunction(Registrar& r, const char* name, HostLuaFunction fn);
void RegHotfixVar(Registrar& r, const char* name, HostLuaFunction get, HostLuaFunction set);
void RegHotfixThis(Registrar& r, HostLuaFunction get, HostLuaFunction set);
// With the preload table open (Registrar::BeginPreLoad): puts the opener under moduleName, once per
// host type on this state. hostType is the type's full name ("Namespace.Type"); its namespace, when
// not empty, joins the state's preloadable module prefixes.
void AddPreLoadHotFix(Registrar& r, const char* moduleName, HostLuaFunction opener, std::string_view hostType);

// Whether the state has recorded namespace as a preloadable module prefix.
bool IsPreloadPrefix(lua_State* L, std::string_view ns);

}  // namespace binding
