// How the script API reference names the Lua side of a C++ type ("integer", "string?", "Vector3",
// "LuaFramework.GameManager", "string[]"), and the types of the members declared from pointers.
//
// LuaTypeName<T>::Get() gives the name of the value a Stack<T> pushes or checks. Class objects are named
// by their registered script name, looked up when the reference is written (after every registration);
// a class that was never registered reads as "<C++ name>", which the reference's check reports. A type
// without a name here does not compile in a generated wrapper: name it beside its Stack.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "binding/lua_api_catalogue.h"
#include "binding/lua_bind.h"
#include "binding/lua_object.h"

namespace binding {

struct Nil;

template <class T, class Enable = void>
struct LuaTypeName;

namespace detail {
// The registered script name of a class, or "<C++ name>" when none is registered.
std::string ClassTypeName(const ClassInfo* cls, const std::type_info& type);
}  // namespace detail

template <class T>
std::string LuaTypeNameOf() {
    return LuaTypeName<std::remove_cvref_t<T>>::Get();
}

template <>
struct LuaTypeName<bool> {
    static std::string Get() { return "boolean"; }
};
template <class T>
struct LuaTypeName<
    T, std::enable_if_t<(std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>>> {
    static std::string Get() { return "integer"; }
};
template <class T>
struct LuaTypeName<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static std::string Get() { return "number"; }
};
// Texts and byte strings alike are Lua strings.
template <class T>
struct LuaTypeName<T,
                   std::enable_if_t<std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view> ||
                                    std::is_same_v<T, const char*> || std::is_same_v<T, char*> ||
                                    std::is_same_v<T, std::vector<std::uint8_t>>>> {
    static std::string Get() { return "string"; }
};
template <std::size_t N>
struct LuaTypeName<char[N]> {
    static std::string Get() { return "string"; }
};
template <>
struct LuaTypeName<Nil> {
    static std::string Get() { return "nil"; }
};
template <class T>
struct LuaTypeName<std::optional<T>> {
    static std::string Get() { return LuaTypeNameOf<T>() + "?"; }
};
// Host objects: borrowed, shared or watched through a handle, all named by their class.
template <class T>
struct LuaTypeName<T*, std::enable_if_t<std::is_class_v<T>>> {
    static std::string Get() {
        using C = std::remove_cv_t<T>;
        return detail::ClassTypeName(ClassOf<C>(), typeid(C));
    }
};
template <class T>
struct LuaTypeName<std::shared_ptr<T>> : LuaTypeName<T*> {};
template <class T>
struct LuaTypeName<engine::Ref<T>> : LuaTypeName<T*> {};
template <class T>
struct LuaTypeName<std::vector<T>, std::enable_if_t<!std::is_same_v<T, std::uint8_t>>> {
    static std::string Get() { return LuaTypeNameOf<T>() + "[]"; }
};

namespace detail {

template <class... A>
std::vector<std::string> TypeNames(Types<A...>) {
    return {LuaTypeNameOf<A>()...};
}
template <class R>
std::vector<std::string> ResultNames() {
    if constexpr (std::is_void_v<R>)
        return {};
    else
        return {LuaTypeNameOf<R>()};
}

// obj:M(args...): a member function's parameters, or a free function's after the object.
template <auto M>
LuaApiTypes MethodTypes() {
    using P = Pointer<decltype(M)>;
    using S = Signature<typename P::Target>;
    if constexpr (P::member)
        return {TypeNames(typename S::Params{}), ResultNames<typename S::Result>()};
    else
        return {TypeNames(typename Tail<typename S::Params>::Rest{}), ResultNames<typename S::Result>()};
}
template <auto F>
LuaApiTypes FunctionTypes() {
    using S = Signature<typename Pointer<decltype(F)>::Target>;
    return {TypeNames(typename S::Params{}), ResultNames<typename S::Result>()};
}
template <class T, class... A>
LuaApiTypes ConstructorTypes() {
    return {TypeNames(Types<A...>{}), {LuaTypeNameOf<std::shared_ptr<T>>()}};
}
// A property's value: its getter's result, or the variable's type.
template <auto Get>
LuaApiTypes ValueTypes() {
    using P = Pointer<decltype(Get)>;
    if constexpr (P::function)
        return {{}, ResultNames<typename Signature<typename P::Target>::Result>()};
    else
        return {{}, {LuaTypeNameOf<typename P::Target>()}};
}
template <class V>
LuaApiTypes ConstantTypes() {
    return {{}, {LuaTypeNameOf<std::decay_t<V>>()}};
}

}  // namespace detail

}  // namespace binding
