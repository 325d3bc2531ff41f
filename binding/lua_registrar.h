// Class registration: how host classes, their functions, variables and constants appear to scripts.
//
// A Registrar walks a tree of tables from the globals: modules (plain tables, nested by name), classes
// (a class table that is also the metatable of its instances, tied to its base class's table), and the
// preload table. Every function it registers is a closure with three upvalues: the table it was
// registered in, the wrapped C function, and a number reserved for the hot-update id (0 for ordinary
// functions). A C++ exception that leaves a wrapped function becomes a Lua error with its message.
//
//   binding::Registrar r(L);
//   r.BeginModule("LuaFramework");
//   r.BeginClass<GameManager, Manager>("GameManager");
//   r.RegFunction("ChangeState", &ChangeStateWrap);
//   r.RegVar("CurrentStateName", &GetName, nullptr);
//   r.EndClass();
//   r.EndModule();
#pragma once

#include <lua.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "binding/lua_object.h"
#include "binding/lua_stack.h"

namespace binding {

class Registrar {
  public:
    explicit Registrar(lua_State* L);
    ~Registrar();  // the stack is back where it was
    Registrar(const Registrar&) = delete;
    Registrar& operator=(const Registrar&) = delete;

    lua_State* L() const { return L_; }

    // Modules: a name "" stays at the globals. Modules nest.
    void BeginModule(std::string_view name);
    void EndModule();

    // Classes, inside the current module. Base must have been registered on this state before.
    template <class T, class Base = void>
    void BeginClass(std::string_view name) {
        std::string full = FullName(name);
        const ClassInfo& info = DeclareClass<T, Base>(full);
        BeginClassTable(name, info.name, info.base ? info.base->name.c_str() : nullptr);
    }
    // A class with no instances (class-wide members only), inside the current module.
    void BeginStaticClass(std::string_view name);
    void EndClass();

    // Members of the current class or module. A null getter or setter leaves that side out (the
    // variable is read-only or write-only). ids are hot-update ids (third upvalue).
    void RegFunction(const char* name, lua_CFunction fn, double id = 0);
    // Instance variable: getter(obj) -> value, setter(obj, value).
    void RegVar(const char* name, lua_CFunction get, lua_CFunction set, double getId = 0, double setId = 0);
    // Class-wide variable: getter() -> value, setter(value); readable through the class table and
    // through instances.
    void RegStaticVar(const char* name, lua_CFunction get, lua_CFunction set, double getId = 0,
                      double setId = 0);
    // Indexer for keys that are not texts (texts name members): getter(obj, key) -> value, setter(obj, key,
    // value).
    void RegThis(lua_CFunction get, lua_CFunction set, double getId = 0, double setId = 0);
    template <class V>
    void RegConstant(const char* name, const V& value) {
        binding::Push(L_, value);
        SetRaw(name);
    }

    // The preload table (package.preload): openers that `require` runs for a module name.
    void BeginPreLoad();
    void AddPreLoad(const char* moduleName, lua_CFunction opener, double id = 0);
    void EndPreLoad();

    // Pushes a closure of fn with the three upvalues (the current table, fn, id).
    void PushFunction(lua_CFunction fn, double id = 0);

    // Inside a wrapped function: the hot-update id of the running closure (0 for ordinary functions).
    static double RunningId(lua_State* L) { return lua_tonumber(L, lua_upvalueindex(3)); }

  private:
    // Stores the value on top in the table below it under name, bypassing the class table's setters.
    void SetRaw(const char* name) {
        lua_pushstring(L_, name);
        lua_insert(L_, -2);
        lua_rawset(L_, -3);
    }
    enum class Kind { Module, Class, Preload };
    std::string FullName(std::string_view name) const;
    void BeginClassTable(std::string_view name, const std::string& fullName, const char* baseName);
    lua_State* L_;
    int top_;
    std::vector<Kind> kinds_;
    std::vector<std::string> names_;
};

}  // namespace binding
