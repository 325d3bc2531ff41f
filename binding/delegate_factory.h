// Delegates: C++ callables made from Lua functions, through a table of registered bridges.
//
// Each bridge makes a std::function of one signature from a Lua function; the host registers the
// bridges it needs (and empties and refills the table when the state is started again). A callable
// made here remembers its Lua function, so two callables can be told apart by SourceOf.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

#include "binding/lua_error.h"
#include "binding/lua_ref.h"

namespace binding {

template <class Sig>
struct LuaCallable;

template <class R, class... A>
struct LuaCallable<R(A...)> {
    LuaFunction source;
    R operator()(A... args) const {
        if constexpr (std::is_void_v<R>)
            source.Call(args...);
        else
            return source.template Invoke<R>(args...);
    }
};

class DelegateFactory {
  public:
    // Registers the bridge for std::function<Sig> under a name the errors use.
    template <class Sig>
    static void Register(std::string name) {
        Bridges()[typeid(Sig)] = std::move(name);
    }
    static void Clear() { Bridges().clear(); }
    template <class Sig>
    static bool Has() {
        return Bridges().count(typeid(Sig)) != 0;
    }

    // The callable for fn; an empty fn gives an empty std::function. Throws LuaError when no bridge
    // of that signature is registered.
    template <class Sig>
    static std::function<Sig> Create(const LuaFunction& fn) {
        if (!fn) return {};
        if (!Has<Sig>()) throw LuaError(std::string("no delegate bridge for ") + typeid(Sig).name());
        return LuaCallable<Sig>{fn};
    }
    // For wrappers: the argument at idx (a Lua function or nil) as a callable; a Lua error otherwise.
    template <class Sig>
    static std::function<Sig> Check(lua_State* L, int idx) {
        LuaFunction fn = Stack<LuaFunction>::Check(L, idx);
        if (fn && !Has<Sig>()) luaL_error(L, "no delegate bridge for %s", typeid(Sig).name());
        return Create<Sig>(fn);
    }

  private:
    static std::map<std::type_index, std::string>& Bridges();
};

// The Lua function a callable was made from, or null when it was not made by DelegateFactory.
template <class Sig>
const LuaFunction* SourceOf(const std::function<Sig>& f) {
    auto* c = f.template target<LuaCallable<Sig>>();
    return c ? &c->source : nullptr;
}

}  // namespace binding
