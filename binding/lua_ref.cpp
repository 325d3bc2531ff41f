/*
 * Keeps Lua values reachable from C++ through registry references and converts values of any kind
 * to and from Object. FromStack stores a value in the registry and shares one Handle among all
 * copies; Push brings it back onto a stack, and the last copy's end passes the reference to the
 * state's StateLife. The function and table handles add a type check on the way in, and Object
 * falls back on a LuaRef for what has no C++ form.
 */
#include "binding/lua_ref.h"

#include "binding/lua_state.h"

namespace binding {

LuaRef::Handle::~Handle() {
    life->Release(ref);
}

LuaRef LuaRef::FromStack(lua_State* L, int idx) {
    LuaRef r;
    if (lua_isnoneornil(L, idx)) return r;
    LuaState* state = LuaState::From(L);
    if (!state) throw LuaError("a Lua handle needs a state of the binding layer");
    // luaL_ref pops what it stores, so it gets a copy and the caller's stack stays as it was.
    lua_pushvalue(L, idx);
    auto h = std::make_shared<Handle>();
    // The destructor of Handle goes through life, so it must be set before the handle can be
    // dropped.
    h->life = state->life();
    h->ref = luaL_ref(L, LUA_REGISTRYINDEX);
    r.h_ = std::move(h);
    return r;
}

// Pushes one value even when it returns false, so callers can pop one either way.
bool LuaRef::Push(lua_State* L) const {
    if (!valid()) {
        lua_pushnil(L);
        return false;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, h_->ref);
    return true;
}

int LuaRef::type() const {
    lua_State* L = state();
    if (!L) return LUA_TNIL;
    Push(L);
    int t = lua_type(L, -1);
    lua_pop(L, 1);
    return t;
}

LuaFunction LuaFunction::FromStack(lua_State* L, int idx) {
    LuaFunction f;
    // Other values leave the handle empty instead of raising an error.
    if (lua_isfunction(L, idx)) static_cast<LuaRef&>(f) = LuaRef::FromStack(L, idx);
    return f;
}

lua_State* LuaFunction::Begin() const {
    lua_State* L = state();
    // Call and Invoke both start here, so Drain runs before the function and its arguments are
    // pushed.
    if (L) h_->life->Drain();
    return L;
}

LuaTable LuaTable::FromStack(lua_State* L, int idx) {
    LuaTable t;
    if (lua_istable(L, idx)) static_cast<LuaRef&>(t) = LuaRef::FromStack(L, idx);
    return t;
}

bool LuaTable::PushMember(lua_State* L, std::string_view key) const {
    // Unlike Push, this leaves the stack untouched on failure, so there is a value to pop only
    // after true.
    if (!valid()) return false;
    Push(L);
    lua_pushlstring(L, key.data(), key.size());
    GetFieldSafe(L, -2);
    lua_remove(L, -2);
    return true;
}

void Stack<Object>::Push(lua_State* L, const Object& v) {
    struct Visitor {
        lua_State* L;
        void operator()(std::monostate) const { lua_pushnil(L); }
        void operator()(bool b) const { lua_pushboolean(L, b); }
        void operator()(double d) const { lua_pushnumber(L, d); }
        void operator()(const std::string& s) const { lua_pushlstring(L, s.data(), s.size()); }
        void operator()(const HostObject& o) const { PushObjectBox(L, o.ptr.get(), o.cls, o.ptr, {}, false); }
        void operator()(const LuaRef& r) const { r.Push(L); }
    };
    std::visit(Visitor{L}, v.value());
}

// Yields an Object for every kind of value, which Check relies on when it dereferences the result
// unchecked.
std::optional<Object> Stack<Object>::Read(lua_State* L, int idx) {
    switch (lua_type(L, idx)) {
        case LUA_TNONE:
        case LUA_TNIL:
            return Object();
        case LUA_TBOOLEAN:
            return Object(lua_toboolean(L, idx) != 0);
        case LUA_TNUMBER:
            return Object(static_cast<double>(lua_tonumber(L, idx)));
        case LUA_TSTRING: {
            size_t n = 0;
            // The explicit length keeps zero bytes inside the text.
            const char* s = lua_tolstring(L, idx, &n);
            return Object(std::string(s, n));
        }
        default:
            break;
    }
    if (ObjectBox* box = ToObjectBox(L, idx)) {
        void* p = box->Get();
        // A box whose object is gone reads the same as nil.
        if (!p) return Object();
        std::shared_ptr<void> keep = box->owner;
        // Locking turns a watched object into a shared one for as long as the Object value lives.
        if (!keep && box->watched) keep = box->watch.lock();
        // Borrowed objects travel without ownership (aliasing an empty owner).
        return Object(HostObject{std::shared_ptr<void>(keep, p), box->cls});
    }
    // Tables, functions, threads and userdata that are not boxes are kept by handle.
    return Object(LuaRef::FromStack(L, idx));
}

}  // namespace binding
