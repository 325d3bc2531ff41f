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
//
// Members whose wrapper only checks arguments, calls and pushes the result are declared from their
// pointers instead (lua_bind.h generates the wrapper):
//
//   r.Method<&NetworkManager::Connect>("Connect");
//   r.Property<&Camera::fieldOfView, &Camera::setFieldOfView>("fieldOfView");
//   r.Property<&SoundManager::effectVolume>("effectVolume");   // a data member: read and write
//   r.Property<&SoundManager::BGaudio, nullptr>("BGaudio");    // read-only
//   r.Property<&AudioSource::loop, binding::Default{}, AudioSource>("loop");  // a base's member
//   r.StaticProperty<&AppConst::configUrl>("configUrl");
//   r.Function<&LoadManagerUtils::StandardizePath>("StandardizePath");
//   r.Constructor<ThreadJob, std::int32_t>("New");
//
// Hot-update ids, delegates, untyped Lua values, nil standing for a default, and results with rules of
// their own need wrappers of their own (RegFunction).
//
// While a script API reference is being written, a Registrar also records what it registers
// (lua_api_catalogue.h); each file hands over its descriptions with r.Docs(table).
#pragma once

#include <lua.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "binding/lua_api_catalogue.h"
#include "binding/lua_bind.h"
#include "binding/lua_object.h"
#include "binding/lua_stack.h"
#include "binding/lua_type_name.h"

namespace binding {

// In a declaration: the setter a data member implies (a Set of binding::Default{}), or the class that
// declares the member (a Self of binding::Default).
using Default = detail::Default;

class Registrar {
  public:
    // `file` names the registering file in the script API reference (the caller's file; a builtin rather
    // than std::source_location, which not every compiler the project builds with provides).
    explicit Registrar(lua_State* L, const char* file = __builtin_FILE());
    ~Registrar();  // the stack is back where it was
    Registrar(const Registrar&) = delete;
    Registrar& operator=(const Registrar&) = delete;

    lua_State* L() const { return L_; }

    // The descriptions of the entries this file registers, for the script API reference; kept only
    // while one is being written.
    void Docs(std::span<const LuaApiClassDoc> docs) {
        if (api_) api_->AddDocs(docs, file_);
    }

    // Modules: a name "" stays at the globals. Modules nest.
    void BeginModule(std::string_view name);
    void EndModule();

    // Classes, inside the current module. Base must have been registered on this state before.
    template <class T, class Base = void>
    void BeginClass(std::string_view name) {
        std::string full = FullName(name);
        const ClassInfo& info = DeclareClass<T, Base>(full);
        BeginClassTable(name, info.name, info.base ? info.base->name.c_str() : nullptr);
        RecordOwner(LuaApiClass::Form::Class, info.base ? info.base->name : std::string());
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
        if (api_) api_->AddConstant(CurrentName(), name, &detail::ConstantTypes<V>, L_);
        SetRaw(name);
    }

    // Generated wrappers (lua_bind.h). Self names the class whose object the first argument must be
    // when it is not the class that declares the member (a member inherited from a base class, whose
    // error texts should name the derived class).
    //
    // obj:name(args...): a member function, or a free function taking the object (C*, C&) first.
    template <auto M, class Self = detail::Default>
    void Method(const char* name) {
        RegFunction(name, &detail::MethodWrap<M, Self>);
        Derive(LuaApiKind::Method, &detail::MethodTypes<M>);
    }
    // obj.name: Get is a member function without arguments (or a free function of the object) or a
    // data member; Set a member function with one argument (or a free function of the object and the
    // value), a data member, or nullptr for none. Without Set a data member is writable unless const
    // and a getter function is read-only.
    template <auto Get, auto Set = detail::Default{}, class Self = detail::Default>
    void Property(const char* name) {
        RegVar(name, detail::InstanceGetter<Get, Self>(), detail::InstanceSetter<Get, Set, Self>());
        Derive(LuaApiKind::Property, &detail::ValueTypes<Get>);
    }
    // Class.name (also read through instances): Get is a function without arguments or a pointer to a
    // static variable; Set a function with one argument, a variable, or nullptr. Defaults as Property.
    template <auto Get, auto Set = detail::Default{}>
    void StaticProperty(const char* name) {
        RegStaticVar(name, detail::StaticGetter<Get>(), detail::StaticSetter<Get, Set>());
        Derive(LuaApiKind::ClassValue, &detail::ValueTypes<Get>);
    }
    // Class.name(args...): a free or static function.
    template <auto F>
    void Function(const char* name) {
        RegFunction(name, &detail::FunctionWrap<F>);
        Derive(LuaApiKind::Function, &detail::FunctionTypes<F>);
    }
    // Class.name(args...): a new T made from the arguments, shared with the scripts.
    template <class T, class... A>
    void Constructor(const char* name) {
        RegFunction(name, &detail::ConstructorWrap<T, A...>);
        Derive(LuaApiKind::Constructor, &detail::ConstructorTypes<T, A...>);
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
    // The reference's record of the member just registered through RegFunction, RegVar or
    // RegStaticVar, which a declaration from pointers completes.
    void Record(LuaApiMember::Via via, const char* name, bool get, bool set);
    void RecordOwner(LuaApiClass::Form form, const std::string& base);
    void Derive(LuaApiKind kind, LuaApiTypesFn types) {
        if (api_) api_->DeriveLast(CurrentName(), kind, types);
    }
    // The script name of the current module, class or preload table, and of the first count tables.
    std::string CurrentName() const;
    std::string JoinedNames(std::size_t count) const;
    lua_State* L_;
    int top_;
    std::vector<Kind> kinds_;
    std::vector<std::string> names_;
    LuaApiCatalogue* api_ = nullptr;
    const char* file_ = nullptr;
};

}  // namespace binding
