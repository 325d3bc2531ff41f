/*
 * Carries C++ objects into Lua as userdata boxes and turns them back into typed pointers. A
 * process-wide class table, guarded by a mutex, links each type to its base, while a weak cache in
 * each Lua state maps an object's address to its box. PushObjectBox consults the cache before
 * making a box; ToObjectBox recognises boxes by a marker in their metatable, and ToObject then
 * climbs the base links to the wanted class. Class metatables need that marker from
 * MarkObjectMetatable, or their boxes are not recognised.
 */
#include "binding/lua_object.h"

#include <map>
#include <mutex>
#include <new>

namespace binding {
namespace {

struct Classes {
    std::mutex mutex;
    // Entries are held by pointer and not erased here, so a ClassInfo address handed out stays
    // valid after the lock is released and while the map grows.
    std::map<std::type_index, std::unique_ptr<ClassInfo>> byType;
};

Classes& AllClasses() {
    static Classes classes;
    return classes;
}

// Registry keys (addresses are unique, so no script can collide with them).
char kBoxMarker;
char kObjectCache;
const char* const kGenericMetatable = "binding.Object";

int BoxGc(lua_State* L) {
    if (auto* box = static_cast<ObjectBox*>(lua_touserdata(L, 1))) box->~ObjectBox();
    return 0;
}

int BoxToString(lua_State* L) {
    ObjectBox* box = ToObjectBox(L, 1);
    if (!box || !box->Get()) {
        lua_pushstring(L, "null");
    } else {
        lua_pushfstring(L, "%s: %p", box->cls ? box->cls->name.c_str() : "object", box->Get());
    }
    return 1;
}

// Lua asks this only for two distinct userdata. Boxes whose objects are both gone compare equal,
// as both give null.
int BoxEq(lua_State* L) {
    ObjectBox* a = ToObjectBox(L, 1);
    ObjectBox* b = ToObjectBox(L, 2);
    lua_pushboolean(L, a && b && a->Get() == b->Get());
    return 1;
}

// Pushes the metatable for cls in this state: its own, that of the nearest registered base, or the
// generic one.
void PushMetatableFor(lua_State* L, const ClassInfo* cls) {
    // A class without a metatable in this state borrows its nearest base's, so inherited methods
    // still work. Each miss is popped, leaving exactly one value pushed on return.
    for (const ClassInfo* c = cls; c; c = c->base) {
        lua_getfield(L, LUA_REGISTRYINDEX, c->name.c_str());
        if (lua_istable(L, -1)) return;
        lua_pop(L, 1);
    }
    if (luaL_newmetatable(L, kGenericMetatable)) {
        MarkObjectMetatable(L, -1);
    }
}

bool IsBaseOrSame(const ClassInfo* base, const ClassInfo* cls) {
    for (const ClassInfo* c = cls; c; c = c->base)
        if (c == base) return true;
    return false;
}

void PushCache(lua_State* L) {
    lua_pushlightuserdata(L, &kObjectCache);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_newtable(L);
    // Weak values keep the cache from holding boxes alive, so a box that scripts have dropped can
    // be collected.
    lua_pushstring(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushlightuserdata(L, &kObjectCache);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

}  // namespace

void MarkObjectMetatable(lua_State* L, int idx) {
    // The pushes below would shift a relative index, so it is made absolute: with five values on
    // the stack, -1 becomes 5.
    idx = idx < 0 ? lua_gettop(L) + idx + 1 : idx;
    lua_pushlightuserdata(L, &kBoxMarker);
    lua_pushboolean(L, 1);
    lua_rawset(L, idx);
    lua_pushcfunction(L, BoxGc);
    lua_setfield(L, idx, "__gc");
    lua_pushcfunction(L, BoxEq);
    lua_setfield(L, idx, "__eq");
    lua_pushcfunction(L, BoxToString);
    lua_setfield(L, idx, "__tostring");
}

namespace detail {

const ClassInfo* FindClass(std::type_index type) {
    auto& all = AllClasses();
    std::lock_guard lock(all.mutex);
    auto it = all.byType.find(type);
    return it == all.byType.end() ? nullptr : it->second.get();
}

const ClassInfo& DeclareClass(std::type_index type, std::string name, const ClassInfo* base,
                              void* (*toBase)(void*)) {
    auto& all = AllClasses();
    std::lock_guard lock(all.mutex);
    auto& slot = all.byType[type];
    // The first declaration wins; a later one leaves the stored name and base untouched.
    if (!slot) slot.reset(new ClassInfo{std::move(name), type, base, toBase});
    return *slot;
}

}  // namespace detail

void PushObjectBox(lua_State* L, void* ptr, const ClassInfo* cls, std::shared_ptr<void> owner,
                   std::weak_ptr<void> watch, bool watched,
                   std::shared_ptr<engine::detail::Liveness> liveness) {
    if (!ptr) {
        lua_pushnil(L);
        return;
    }
    PushCache(L);
    lua_pushlightuserdata(L, ptr);
    lua_rawget(L, -2);
    // A cached box is reused only while its object is alive. If the object has gone and a new one
    // sits at the same address, a fresh box replaces the entry below.
    if (ObjectBox* box = ToObjectBox(L, -1); box && box->Get()) {
        // Only a step from base to derived changes the box; pushing a known derived object as its
        // base keeps the derived class.
        if (cls && box->cls != cls && IsBaseOrSame(box->cls, cls)) {
            // The same object now known by a more derived class: the box learns the better class.
            box->ptr = ptr;
            box->cls = cls;
            PushMetatableFor(L, cls);
            lua_setmetatable(L, -2);
        }
        // A box that only borrowed the object starts sharing ownership once an owner is offered;
        // an existing owner is kept.
        if (!box->owner && owner) box->owner = std::move(owner);
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    void* mem = lua_newuserdata(L, sizeof(ObjectBox));
    // Constructed before the metatable is set, because __gc runs the destructor on this memory.
    new (mem) ObjectBox{ptr, cls, std::move(owner), std::move(watch), watched, std::move(liveness)};
    PushMetatableFor(L, cls);
    lua_setmetatable(L, -2);
    lua_pushlightuserdata(L, ptr);
    lua_pushvalue(L, -2);
    // The stack holds cache, box, key and box copy, so -4 is the cache.
    lua_rawset(L, -4);
    lua_remove(L, -2);
}

ObjectBox* ToObjectBox(lua_State* L, int idx) {
    void* p = lua_touserdata(L, idx);
    // A light userdata has no box behind its pointer. lua_getmetatable pushes nothing when it
    // fails, so this return leaves the stack balanced.
    if (!p || lua_islightuserdata(L, idx) || !lua_getmetatable(L, idx)) return nullptr;
    lua_pushlightuserdata(L, &kBoxMarker);
    lua_rawget(L, -2);
    bool ours = lua_toboolean(L, -1);
    lua_pop(L, 2);
    return ours ? static_cast<ObjectBox*>(p) : nullptr;
}

void* ToObject(lua_State* L, int idx, const ClassInfo* target) {
    ObjectBox* box = ToObjectBox(L, idx);
    if (!box || !target) return nullptr;
    void* p = box->Get();
    for (const ClassInfo* c = box->cls; c && p; c = c->base) {
        if (c == target) return p;
        // Each step converts the pointer as well as the class, since a base subobject may lie at
        // another address. For a box of C, with C derived from B and B from A, asking for A
        // converts twice.
        p = c->toBase ? c->toBase(p) : nullptr;
    }
    return nullptr;
}

std::string TypeNameAt(lua_State* L, int idx) {
    // Reads only the class, so an object that is gone still gets its class name in messages.
    if (ObjectBox* box = ToObjectBox(L, idx); box && box->cls) return box->cls->name;
    return luaL_typename(L, idx);
}

}  // namespace binding
