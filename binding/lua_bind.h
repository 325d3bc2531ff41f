// Wrappers generated from member and function pointers: the argument checks, the call and the pushes
// that a hand-written wrapper does, with the same checks (binding::Check) and so the same error texts.
//
// The Registrar's declarations (Method, Property, StaticProperty, Function, Constructor) register
// these as ordinary wrapped functions, so they keep its contract: three upvalues, the hot-update id,
// C++ exceptions turned into Lua errors.
//
// The object (index 1) is checked with binding::CheckSelf and the arguments with binding::CheckArgs,
// as hand-written wrappers do: left to right, from index 2 for members and from index 1 for
// class-wide functions; nil is no object. A parameter `const T&` or `T` is checked as T; `std::optional<T>`
// takes nil or an absent argument as std::nullopt, which is how optional trailing arguments are
// written. A void result pushes nothing; any other result is pushed as one value.
#pragma once

#include <cstddef>
#include <lua.hpp>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "binding/lua_stack.h"

namespace binding::detail {

// "Choose for me" in a declaration: the setter a data member implies, the class a member belongs to.
struct Default {};

template <class... A>
struct Types {};

// Parameters and result of a function type, whatever its qualifiers.
template <class F>
struct Signature;
template <class R, class... A>
struct Signature<R(A...)> {
    using Result = R;
    using Params = Types<A...>;
    static constexpr std::size_t arity = sizeof...(A);
};
template <class R, class... A>
struct Signature<R(A...) const> : Signature<R(A...)> {};
template <class R, class... A>
struct Signature<R(A...) noexcept> : Signature<R(A...)> {};
template <class R, class... A>
struct Signature<R(A...) const noexcept> : Signature<R(A...)> {};

// What a pointer names: a member (function or data) of Class, or a free function or variable.
template <class P>
struct Pointer;
template <class M, class C>
struct Pointer<M C::*> {
    using Class = C;
    using Target = M;
    static constexpr bool member = true;
    static constexpr bool function = std::is_function_v<M>;
};
template <class T>
struct Pointer<T*> {
    using Target = T;
    static constexpr bool member = false;
    static constexpr bool function = std::is_function_v<T>;
};

// The type a wrapper checks for a parameter.
template <class A>
using Value = std::remove_cvref_t<A>;

template <class Self, class Fallback>
using Or = std::conditional_t<std::is_same_v<Self, Default>, Fallback, Self>;

// The class of a free function's first parameter (`C*`, `C&`, `const C&`), which stands for the object.
template <class P>
using SelfOf = std::remove_cv_t<std::remove_pointer_t<std::remove_reference_t<P>>>;

template <class T>
struct Tail;
template <class H, class... A>
struct Tail<Types<H, A...>> {
    using Head = H;
    using Rest = Types<A...>;
};

// Checks the arguments from index `first` on (left to right), calls f with them and pushes its
// result; gives the number of results.
template <class R, class... A, std::size_t... I, class F>
int CallAndPush(lua_State* L, [[maybe_unused]] int first, Types<A...>, std::index_sequence<I...>, F&& f) {
    [[maybe_unused]] auto args = CheckArgs<Value<A>...>(L, first);
    if constexpr (std::is_void_v<R>) {
        f(std::get<I>(std::move(args))...);
        return 0;
    } else {
        Push(L, f(std::get<I>(std::move(args))...));
        return 1;
    }
}

template <class S, class F>
int CallAndPush(lua_State* L, int first, F&& f) {
    return CallAndPush<typename S::Result>(L, first, typename S::Params{},
                                           std::make_index_sequence<S::arity>{}, std::forward<F>(f));
}

// obj:M(args...) for a member function, or F(obj, args...) for a free function whose first parameter
// is the object.
template <auto M, class Self>
int MethodWrap(lua_State* L) {
    using P = Pointer<decltype(M)>;
    static_assert(P::function, "Method takes a member function or a free function of the object");
    using S = Signature<typename P::Target>;
    if constexpr (P::member) {
        // As the declaring class first: a base's member applies to the base's part of the object.
        typename P::Class* self = CheckSelf<Or<Self, typename P::Class>>(L);
        return CallAndPush<S>(L, 2, [self](auto&&... a) -> decltype(auto) {
            return (self->*M)(std::forward<decltype(a)>(a)...);
        });
    } else {
        static_assert(S::arity >= 1, "a free function bound as a method takes the object first");
        using First = typename Tail<typename S::Params>::Head;
        using Rest = typename Tail<typename S::Params>::Rest;
        auto* self = CheckSelf<Or<Self, SelfOf<First>>>(L);
        return CallAndPush<typename S::Result>(L, 2, Rest{}, std::make_index_sequence<S::arity - 1>{},
                                               [self](auto&&... a) -> decltype(auto) {
                                                   if constexpr (std::is_pointer_v<First>)
                                                       return M(self, std::forward<decltype(a)>(a)...);
                                                   else
                                                       return M(*self, std::forward<decltype(a)>(a)...);
                                               });
    }
}

// F(args...) for a free or static function.
template <auto F>
int FunctionWrap(lua_State* L) {
    using P = Pointer<decltype(F)>;
    static_assert(!P::member && P::function, "Function takes a free or static function");
    return CallAndPush<Signature<typename P::Target>>(
        L, 1, [](auto&&... a) -> decltype(auto) { return F(std::forward<decltype(a)>(a)...); });
}

// T.New(args...): a new object the scripts share.
template <class T, class... A>
int ConstructorWrap(lua_State* L) {
    return CallAndPush<std::shared_ptr<T>>(
        L, 1, Types<A...>{}, std::index_sequence_for<A...>{},
        [](auto&&... a) { return std::make_shared<T>(std::forward<decltype(a)>(a)...); });
}

// obj.field and obj.field = value for a data member.
template <auto D, class Self>
int FieldGet(lua_State* L) {
    using P = Pointer<decltype(D)>;
    typename P::Class* self = CheckSelf<Or<Self, typename P::Class>>(L);
    Push(L, self->*D);
    return 1;
}
template <auto D, class Self>
int FieldSet(lua_State* L) {
    using P = Pointer<decltype(D)>;
    typename P::Class* self = CheckSelf<Or<Self, typename P::Class>>(L);
    self->*D = Check<Value<typename P::Target>>(L, 2);
    return 0;
}

// Class.var and Class.var = value for a static or global variable.
template <auto V>
int VariableGet(lua_State* L) {
    Push(L, *V);
    return 1;
}
template <auto V>
int VariableSet(lua_State* L) {
    *V = Check<Value<typename Pointer<decltype(V)>::Target>>(L, 1);
    return 0;
}

// How many values a function takes besides the object (a member function's own parameters, a free
// function's parameters).
template <auto F>
constexpr std::size_t ValuesTaken() {
    using P = Pointer<decltype(F)>;
    return Signature<typename P::Target>::arity - (P::member ? 0 : 1);
}

// The getter and setter wrappers a Property declaration stands for.
template <auto Get, class Self>
constexpr lua_CFunction InstanceGetter() {
    if constexpr (Pointer<decltype(Get)>::function) {
        static_assert(ValuesTaken<Get>() == 0, "a property's getter takes nothing but the object");
        return &MethodWrap<Get, Self>;
    } else {
        return &FieldGet<Get, Self>;
    }
}
template <auto Get, auto Set, class Self>
constexpr lua_CFunction InstanceSetter() {
    using SetT = std::remove_cv_t<decltype(Set)>;
    if constexpr (std::is_same_v<SetT, std::nullptr_t>) {
        return nullptr;
    } else if constexpr (std::is_same_v<SetT, Default>) {
        // A data member is writable unless const; a getter function alone is read-only.
        using P = Pointer<decltype(Get)>;
        if constexpr (P::function || std::is_const_v<typename P::Target>)
            return nullptr;
        else
            return &FieldSet<Get, Self>;
    } else if constexpr (Pointer<SetT>::function) {
        static_assert(ValuesTaken<Set>() == 1, "a property's setter takes the object and one value");
        return &MethodWrap<Set, Self>;
    } else {
        return &FieldSet<Set, Self>;
    }
}

template <auto Get>
constexpr lua_CFunction StaticGetter() {
    if constexpr (Pointer<decltype(Get)>::function) {
        static_assert(Signature<typename Pointer<decltype(Get)>::Target>::arity == 0,
                      "a class-wide getter takes nothing");
        return &FunctionWrap<Get>;
    } else {
        return &VariableGet<Get>;
    }
}
template <auto Get, auto Set>
constexpr lua_CFunction StaticSetter() {
    using SetT = std::remove_cv_t<decltype(Set)>;
    if constexpr (std::is_same_v<SetT, std::nullptr_t>) {
        return nullptr;
    } else if constexpr (std::is_same_v<SetT, Default>) {
        using P = Pointer<decltype(Get)>;
        if constexpr (P::function || std::is_const_v<typename P::Target>)
            return nullptr;
        else
            return &VariableSet<Get>;
    } else if constexpr (Pointer<SetT>::function) {
        static_assert(Signature<typename Pointer<SetT>::Target>::arity == 1,
                      "a class-wide setter takes one value");
        return &FunctionWrap<Set>;
    } else {
        return &VariableSet<Set>;
    }
}

}  // namespace binding::detail
