// Handles to Lua values that host objects keep: functions, tables, and any script value.
//
// A handle is a registry reference shared by its copies; the last copy releases it. Releasing is safe
// from any thread and at any time: off the main thread or inside the collection window it is queued
// and done on the main thread. A handle whose state has closed pushes nil and calls nothing.
#pragma once

#include <lua.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "binding/lua_call.h"
#include "binding/lua_stack.h"
#include "binding/lua_type_name.h"

namespace binding {

class LuaRef {
  public:
    LuaRef() = default;
    // A reference to the value at idx; nil (or no value) gives an empty handle.
    static LuaRef FromStack(lua_State* L, int idx);

    // Pushes the value (nil when empty or the state is gone); true when a value was pushed.
    bool Push(lua_State* L) const;
    bool valid() const { return h_ && h_->life->alive(); }
    explicit operator bool() const { return valid(); }
    // The state's main thread, or null when empty or gone.
    lua_State* state() const { return valid() ? h_->life->L() : nullptr; }
    int type() const;  // LUA_TNIL when empty or gone
    // Drops this handle's share now.
    void Release() { h_.reset(); }
    bool operator==(const LuaRef& o) const { return h_ == o.h_; }

  protected:
    struct Handle {
        std::shared_ptr<StateLife> life;
        int ref = LUA_NOREF;
        ~Handle();
    };
    std::shared_ptr<Handle> h_;
};

class LuaTable;

class LuaFunction : public LuaRef {
  public:
    LuaFunction() = default;
    // Empty unless the value at idx is a function.
    static LuaFunction FromStack(lua_State* L, int idx);

    // Calls the function with the arguments, results dropped. Throws LuaError.
    template <class... A>
    void Call(const A&... args) const {
        lua_State* L = Begin();
        if (!L) return;
        StackGuard guard(L);
        Push(L);
        (binding::Push(L, args), ...);
        PCall(L, sizeof...(A), 0);
    }
    // Calls and reads the first result as R (std::optional<R> reads nil as empty). Throws LuaError,
    // also when the result does not fit R or the handle is empty.
    template <class R, class... A>
    R Invoke(const A&... args) const {
        lua_State* L = Begin();
        if (!L) throw LuaError("call of a released Lua function");
        StackGuard guard(L);
        Push(L);
        (binding::Push(L, args), ...);
        PCall(L, sizeof...(A), 1);
        auto r = Stack<R>::Read(L, -1);
        if (!r) throw LuaError("unexpected result type " + TypeNameAt(L, -1));
        return std::move(*r);
    }

  private:
    lua_State* Begin() const;
};

class LuaTable : public LuaRef {
  public:
    LuaTable() = default;
    // Empty unless the value at idx is a table.
    static LuaTable FromStack(lua_State* L, int idx);

    // The member `key` read as T (std::nullopt when absent or of another kind). Throws LuaError when
    // a metamethod of the table fails.
    template <class T>
    std::optional<T> Get(std::string_view key) const {
        lua_State* L = state();
        if (!L) return std::nullopt;
        StackGuard guard(L);
        if (!PushMember(L, key)) return std::nullopt;
        return Stack<T>::Read(L, -1);
    }
    // Pushes the member `key` (nil when absent); false when the handle is empty.
    bool PushMember(lua_State* L, std::string_view key) const;
    // Sets the member `key` (raw).
    template <class T>
    void Set(std::string_view key, const T& value) const {
        lua_State* L = state();
        if (!L) return;
        StackGuard guard(L);
        Push(L);
        lua_pushlstring(L, key.data(), key.size());
        binding::Push(L, value);
        lua_rawset(L, -3);
    }
};

// Their names in the script API reference: any value, a function, a table.
template <>
struct LuaTypeName<LuaRef> {
    static std::string Get() { return "any"; }
};
template <>
struct LuaTypeName<LuaFunction> {
    static std::string Get() { return "function"; }
};
template <>
struct LuaTypeName<LuaTable> {
    static std::string Get() { return "table"; }
};

template <>
struct Stack<LuaRef> {
    static void Push(lua_State* L, const LuaRef& v) { v.Push(L); }
    static std::optional<LuaRef> Read(lua_State* L, int idx) { return LuaRef::FromStack(L, idx); }
    static LuaRef Check(lua_State* L, int idx) { return LuaRef::FromStack(L, idx); }
};
template <>
struct Stack<LuaFunction> {
    static void Push(lua_State* L, const LuaFunction& v) { v.Push(L); }
    static std::optional<LuaFunction> Read(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return LuaFunction();
        if (!lua_isfunction(L, idx)) return std::nullopt;
        return LuaFunction::FromStack(L, idx);
    }
    static LuaFunction Check(lua_State* L, int idx) {
        auto v = Read(L, idx);
        if (!v) RaiseArgError(L, idx, "function");
        return std::move(*v);
    }
};
template <>
struct Stack<LuaTable> {
    static void Push(lua_State* L, const LuaTable& v) { v.Push(L); }
    static std::optional<LuaTable> Read(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return LuaTable();
        if (!lua_istable(L, idx)) return std::nullopt;
        return LuaTable::FromStack(L, idx);
    }
    static LuaTable Check(lua_State* L, int idx) {
        auto v = Read(L, idx);
        if (!v) RaiseArgError(L, idx, "table");
        return std::move(*v);
    }
};

// A host object of any class, held with shared ownership, as an `Object` value carries it.
struct HostObject {
    std::shared_ptr<void> ptr;
    const ClassInfo* cls = nullptr;
    template <class T>
    static HostObject Of(std::shared_ptr<T> p) {
        return {std::move(p), ClassOf<T>()};
    }
    template <class T>
    T* As() const {  // null when the object is not a T
        const ClassInfo* target = ClassOf<T>();
        void* p = ptr.get();
        for (const ClassInfo* c = cls; c && p; c = c->base) {
            if (c == target) return static_cast<T*>(p);
            p = c->toBase ? c->toBase(p) : nullptr;
        }
        return nullptr;
    }
};

// A value of any kind, as the scripts see an "object": nil, boolean, number, text, host object, or
// any other script value (tables, functions) by handle.
class Object {
  public:
    using Value = std::variant<std::monostate, bool, double, std::string, HostObject, LuaRef>;
    Object() = default;
    Object(std::nullptr_t) {}
    Object(bool v) : v_(v) {}
    Object(int v) : v_(static_cast<double>(v)) {}
    Object(double v) : v_(v) {}
    Object(std::string v) : v_(std::move(v)) {}
    Object(const char* v) : v_(std::string(v)) {}
    Object(HostObject v) : v_(std::move(v)) {}
    Object(LuaRef v) : v_(std::move(v)) {}
    template <class T>
    Object(std::shared_ptr<T> p) : v_(HostObject::Of(std::move(p))) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    const Value& value() const { return v_; }
    template <class T>
    const T* get() const {
        return std::get_if<T>(&v_);
    }

  private:
    Value v_;
};

template <>
struct LuaTypeName<Object> {
    static std::string Get() { return "any"; }
};
template <>
struct Stack<Object> {
    static void Push(lua_State* L, const Object& v);
    static std::optional<Object> Read(lua_State* L, int idx);
    static Object Check(lua_State* L, int idx) { return *Read(L, idx); }
};

}  // namespace binding
