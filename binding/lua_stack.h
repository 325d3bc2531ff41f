// Stack values: how C++ values go onto the Lua stack and come back.
//
// Stack<T> has Push (C++ to Lua), Read (Lua to C++, std::nullopt when the value does not fit; never
// raises) and Check (for wrappers: a Lua argument error when the value does not fit). Numbers are
// Lua numbers, texts and byte strings Lua strings, host objects boxes (lua_object.h), vectors tables
// with keys 1..n.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <lua.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "binding/lua_object.h"

namespace binding {

template <class T, class Enable = void>
struct Stack;

// Raises the Lua argument error "<expected> expected, got <what is there>" for argument idx.
[[noreturn]] void RaiseArgError(lua_State* L, int idx, const char* expected);

// A stack index that stays valid while values are pushed.
inline int AbsIndex(lua_State* L, int idx) {
    return idx > 0 || idx <= LUA_REGISTRYINDEX ? idx : lua_gettop(L) + idx + 1;
}

template <>
struct Stack<bool> {
    static void Push(lua_State* L, bool v) { lua_pushboolean(L, v); }
    static std::optional<bool> Read(lua_State* L, int idx) {
        if (!lua_isboolean(L, idx)) return std::nullopt;
        return lua_toboolean(L, idx) != 0;
    }
    static bool Check(lua_State* L, int idx) {
        if (!lua_isboolean(L, idx)) RaiseArgError(L, idx, "boolean");
        return lua_toboolean(L, idx) != 0;
    }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
    static std::optional<T> FromNumber(lua_Number d) {
        // Out-of-range conversion is undefined behaviour, so the range is tested first.
        if (!(d >= static_cast<lua_Number>(std::numeric_limits<T>::min()) &&
              d <= static_cast<lua_Number>(std::numeric_limits<T>::max())))
            return std::nullopt;
        if constexpr (sizeof(T) >= 8) {
            if (d >= 9223372036854775807.0) return std::numeric_limits<T>::max();
        }
        return static_cast<T>(d);
    }
    static std::optional<T> Read(lua_State* L, int idx) {
        if (lua_type(L, idx) != LUA_TNUMBER) return std::nullopt;
        return FromNumber(lua_tonumber(L, idx));
    }
    static T Check(lua_State* L, int idx) {
        auto v = FromNumber(luaL_checknumber(L, idx));
        if (!v) RaiseArgError(L, idx, "integer in range");
        return *v;
    }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
    static std::optional<T> Read(lua_State* L, int idx) {
        if (lua_type(L, idx) != LUA_TNUMBER) return std::nullopt;
        return static_cast<T>(lua_tonumber(L, idx));
    }
    static T Check(lua_State* L, int idx) { return static_cast<T>(luaL_checknumber(L, idx)); }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_enum_v<T>>> {
    using U = std::underlying_type_t<T>;
    static void Push(lua_State* L, T v) { Stack<U>::Push(L, static_cast<U>(v)); }
    static std::optional<T> Read(lua_State* L, int idx) {
        auto v = Stack<U>::Read(L, idx);
        return v ? std::optional<T>(static_cast<T>(*v)) : std::nullopt;
    }
    static T Check(lua_State* L, int idx) { return static_cast<T>(Stack<U>::Check(L, idx)); }
};

template <>
struct Stack<std::string_view> {
    static void Push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
    // The view lives as long as the Lua string stays on the stack.
    static std::optional<std::string_view> Read(lua_State* L, int idx) {
        if (lua_type(L, idx) != LUA_TSTRING) return std::nullopt;
        size_t n = 0;
        const char* s = lua_tolstring(L, idx, &n);
        return std::string_view(s, n);
    }
    static std::string_view Check(lua_State* L, int idx) {
        size_t n = 0;
        const char* s = luaL_checklstring(L, idx, &n);
        return std::string_view(s, n);
    }
};

template <>
struct Stack<std::string> {
    static void Push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
    static std::optional<std::string> Read(lua_State* L, int idx) {
        auto v = Stack<std::string_view>::Read(L, idx);
        return v ? std::optional<std::string>(std::string(*v)) : std::nullopt;
    }
    static std::string Check(lua_State* L, int idx) {
        return std::string(Stack<std::string_view>::Check(L, idx));
    }
};

template <>
struct Stack<const char*> {
    static void Push(lua_State* L, const char* v) {
        if (v)
            lua_pushstring(L, v);
        else
            lua_pushnil(L);
    }
};

template <std::size_t N>
struct Stack<char[N]> {
    static void Push(lua_State* L, const char* v) { lua_pushstring(L, v); }
};

// Byte strings: a Lua string of exactly these bytes.
template <>
struct Stack<std::vector<std::uint8_t>> {
    static void Push(lua_State* L, const std::vector<std::uint8_t>& v) {
        lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
    }
    static std::optional<std::vector<std::uint8_t>> Read(lua_State* L, int idx) {
        auto s = Stack<std::string_view>::Read(L, idx);
        if (!s) return std::nullopt;
        return std::vector<std::uint8_t>(s->begin(), s->end());
    }
    static std::vector<std::uint8_t> Check(lua_State* L, int idx) {
        auto s = Stack<std::string_view>::Check(L, idx);
        return std::vector<std::uint8_t>(s.begin(), s.end());
    }
};

// std::nullopt is nil.
template <class T>
struct Stack<std::optional<T>> {
    static void Push(lua_State* L, const std::optional<T>& v) {
        if (v)
            Stack<T>::Push(L, *v);
        else
            lua_pushnil(L);
    }
    static std::optional<std::optional<T>> Read(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return std::optional<T>();
        auto v = Stack<T>::Read(L, idx);
        return v ? std::optional<std::optional<T>>(std::move(v)) : std::nullopt;
    }
    static std::optional<T> Check(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return std::nullopt;
        return Stack<T>::Check(L, idx);
    }
};

struct Nil {};
template <>
struct Stack<Nil> {
    static void Push(lua_State* L, Nil) { lua_pushnil(L); }
};

// The read value, or the argument error naming T's class.
template <class T, class V>
V CheckHostObject(lua_State* L, int idx, std::optional<V> v) {
    if (!v) {
        const ClassInfo* cls = ClassOf<T>();
        RaiseArgError(L, idx, cls ? cls->name.c_str() : "host object");
    }
    return std::move(*v);
}

// Host objects by pointer: borrowed. Null is nil; nil reads as null.
template <class T>
struct Stack<T*, std::enable_if_t<std::is_class_v<T>>> {
    static void Push(lua_State* L, T* v) { PushObject(L, v); }
    static std::optional<T*> Read(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return static_cast<T*>(nullptr);
        T* p = ToObject<T>(L, idx);
        if (!p) return std::nullopt;
        return p;
    }
    static T* Check(lua_State* L, int idx) { return CheckHostObject<T>(L, idx, Read(L, idx)); }
};

// Host objects the scripts share ownership of.
template <class T>
struct Stack<std::shared_ptr<T>> {
    static void Push(lua_State* L, const std::shared_ptr<T>& v) { PushObject(L, v); }
    static std::optional<std::shared_ptr<T>> Read(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return std::shared_ptr<T>();
        auto p = ToShared<T>(L, idx);
        if (!p) return std::nullopt;
        return p;
    }
    static std::shared_ptr<T> Check(lua_State* L, int idx) {
        return CheckHostObject<T>(L, idx, Read(L, idx));
    }
};

// Handles of engine objects: a destroyed object reads as nil.
template <class T>
struct Stack<engine::Ref<T>> {
    static void Push(lua_State* L, const engine::Ref<T>& v) { PushObject(L, v.get()); }
    static std::optional<engine::Ref<T>> Read(lua_State* L, int idx) {
        auto p = Stack<T*>::Read(L, idx);
        return p ? std::optional<engine::Ref<T>>(engine::Ref<T>(*p)) : std::nullopt;
    }
    static engine::Ref<T> Check(lua_State* L, int idx) { return engine::Ref<T>(Stack<T*>::Check(L, idx)); }
};

// Arrays: a table with the elements at keys 1..n.
template <class T>
struct Stack<std::vector<T>, std::enable_if_t<!std::is_same_v<T, std::uint8_t>>> {
    static void Push(lua_State* L, const std::vector<T>& v) {
        lua_createtable(L, static_cast<int>(v.size()), 0);
        for (std::size_t i = 0; i < v.size(); ++i) {
            Stack<T>::Push(L, v[i]);
            lua_rawseti(L, -2, static_cast<int>(i + 1));
        }
    }
    static std::optional<std::vector<T>> Read(lua_State* L, int idx) {
        if (!lua_istable(L, idx)) return std::nullopt;
        std::vector<T> out;
        int n = static_cast<int>(lua_objlen(L, idx));
        out.reserve(n);
        for (int i = 1; i <= n; ++i) {
            lua_rawgeti(L, idx, i);
            auto e = Stack<T>::Read(L, -1);
            lua_pop(L, 1);
            if (!e) return std::nullopt;
            out.push_back(std::move(*e));
        }
        return out;
    }
    static std::vector<T> Check(lua_State* L, int idx) {
        idx = AbsIndex(L, idx);
        auto v = Read(L, idx);
        if (!v) RaiseArgError(L, idx, "array");
        return std::move(*v);
    }
};

// Short forms.
template <class T>
void Push(lua_State* L, const T& v) {
    Stack<std::decay_t<T>>::Push(L, v);
}
inline void Push(lua_State* L, const char* v) {
    Stack<const char*>::Push(L, v);
}
template <class T>
std::optional<T> Read(lua_State* L, int idx) {
    return Stack<T>::Read(L, idx);
}
template <class T>
T Check(lua_State* L, int idx) {
    return Stack<T>::Check(L, idx);
}

// ---- Checking a wrapper's object and arguments, in order ----
//
// Every wrapper, hand-written or generated, checks its object and its arguments through these, so a
// nil object is refused like a wrong one and the first wrong argument is the one reported:
//
//   auto [self, id, seconds] = binding::CheckArgs<binding::Self<Service>, std::string, int>(L);
//   auto [name, map] = binding::CheckArgs<std::string, binding::Via<&CheckTextMap>>(L);

// In a list of CheckArgs: a live host object of class C, given as a C* that is never null. Nil, a
// value of another class and an object that is gone are refused alike: "bad argument #n to 'M' (C
// expected, got nil)". The object a method runs on (argument 1) is checked this way.
template <class C>
struct Self {};
// In a list of CheckArgs: the argument read by a converter of the wrapper's own, R F(lua_State*, int
// idx), which raises its own argument errors; given as R.
template <auto F>
struct Via {};

namespace detail {
template <class A>
struct Arg {
    using Type = A;
    static A Check(lua_State* L, int idx) { return Stack<A>::Check(L, idx); }
};
template <class C>
struct Arg<Self<C>> {
    using Type = C*;
    static C* Check(lua_State* L, int idx) {
        if (C* p = ToObject<C>(L, idx)) [[likely]]
            return p;
        return CheckHostObject<C>(L, idx, std::optional<C*>());  // raises
    }
};
template <auto F>
struct Arg<Via<F>> {
    using Type = decltype(F(nullptr, 0));
    static Type Check(lua_State* L, int idx) { return F(L, idx); }
};

template <class... A, std::size_t... I>
std::tuple<typename Arg<A>::Type...> CheckArgsAt([[maybe_unused]] lua_State* L, [[maybe_unused]] int first,
                                                 std::index_sequence<I...>) {
    // The elements of a braced list are evaluated left to right.
    return std::tuple<typename Arg<A>::Type...>{Arg<A>::Check(L, first + static_cast<int>(I))...};
}
}  // namespace detail

// The arguments from index first on (the object of a method at 1), checked left to right.
template <class... A>
std::tuple<typename detail::Arg<A>::Type...> CheckArgs([[maybe_unused]] lua_State* L, int first = 1) {
    return detail::CheckArgsAt<A...>(L, first, std::index_sequence_for<A...>{});
}

// The object a method runs on, at index 1, when it takes no checked arguments.
template <class C>
C* CheckSelf(lua_State* L) {
    return detail::Arg<Self<C>>::Check(L, 1);
}

}  // namespace binding
