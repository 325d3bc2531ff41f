// Host objects in Lua: the class table of every registered C++ type and the userdata boxes that
// carry C++ objects into scripts.
//
// A box holds a pointer of its class's type, and either shares ownership of the object (objects the
// scripts may keep alive), borrows it (objects that outlive the state, such as managers), or watches
// it through a weak pointer (engine objects that may be destroyed under the script: they read as nil).
// The same object pushed twice gives the same userdata while the first is still referenced, so `==`
// and table keys work on host objects.
#pragma once

#include <lua.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>

#include "engine/object.h"

namespace binding {

struct ClassInfo {
    std::string name;  // as the scripts see it: "LuaFramework.GameManager"
    std::type_index type;
    const ClassInfo* base = nullptr;
    void* (*toBase)(void*) = nullptr;  // a pointer of this class converted to its base class
};

namespace detail {
const ClassInfo* FindClass(std::type_index type);
const ClassInfo& DeclareClass(std::type_index type, std::string name, const ClassInfo* base,
                              void* (*toBase)(void*));
template <class T, class Base>
void* UpCast(void* p) {
    return static_cast<Base*>(static_cast<T*>(p));
}
}  // namespace detail

// The class declared for T, or null when T was never registered.
template <class T>
const ClassInfo* ClassOf() {
    return detail::FindClass(std::type_index(typeid(T)));
}

// Declares T (and ties it to Base, itself declared before) under its script name. Registration does
// this; a later declaration of the same type keeps the first.
template <class T, class Base = void>
const ClassInfo& DeclareClass(std::string name) {
    if constexpr (std::is_void_v<Base>) {
        return detail::DeclareClass(typeid(T), std::move(name), nullptr, nullptr);
    } else {
        static_assert(std::is_base_of_v<Base, T>);
        const ClassInfo* base = ClassOf<Base>();
        return detail::DeclareClass(typeid(T), std::move(name), base,
                                    base ? &detail::UpCast<T, Base> : nullptr);
    }
}

struct ObjectBox {
    void* ptr = nullptr;  // of type cls->type
    const ClassInfo* cls = nullptr;
    std::shared_ptr<void> owner;  // set for shared objects
    std::weak_ptr<void> watch;    // set for watched objects
    bool watched = false;
    std::shared_ptr<engine::detail::Liveness> liveness;  // set for engine objects

    // The object, or null when a watched or engine object is gone.
    void* Get() const {
        if (watched && watch.expired()) return nullptr;
        if (liveness && !liveness->alive) return nullptr;
        return ptr;
    }
};

// Pushes a box for ptr of class cls (nil for a null pointer). `owner`/`watch` as in ObjectBox.
void PushObjectBox(lua_State* L, void* ptr, const ClassInfo* cls, std::shared_ptr<void> owner,
                   std::weak_ptr<void> watch, bool watched,
                   std::shared_ptr<engine::detail::Liveness> liveness = nullptr);

// Makes the table at idx a metatable of host objects (box marker, __gc, __eq). Registration calls it
// for each class metatable.
void MarkObjectMetatable(lua_State* L, int idx);

// The box at idx, or null when the value is no host object.
ObjectBox* ToObjectBox(lua_State* L, int idx);

// The object at idx as a pointer of class target (walking up the class chain), or null when the value
// is no host object of that class or the object is gone.
void* ToObject(lua_State* L, int idx, const ClassInfo* target);

// Script name of a Lua value for error messages: the class name of a host object, else the Lua type.
std::string TypeNameAt(lua_State* L, int idx);

namespace detail {
// The object's most derived registered class: for a polymorphic T whose dynamic type is registered,
// that class and the pointer to the whole object; else T's class and the pointer itself.
template <class T>
std::pair<void*, const ClassInfo*> DynamicClass(T* ptr) {
    if constexpr (std::is_polymorphic_v<T>) {
        if (ptr) {
            if (const ClassInfo* dyn = FindClass(std::type_index(typeid(*ptr))))
                return {dynamic_cast<void*>(const_cast<std::remove_const_t<T>*>(ptr)), dyn};
        }
    }
    return {const_cast<std::remove_const_t<T>*>(ptr), ClassOf<std::remove_const_t<T>>()};
}
}  // namespace detail

// Borrowed. Engine objects (game objects, components) read as nil once destroyed. An object reaches
// the scripts as its most derived registered class.
template <class T>
void PushObject(lua_State* L, T* ptr) {
    auto [p, cls] = detail::DynamicClass(ptr);
    if constexpr (std::is_base_of_v<engine::Object, T>) {
        PushObjectBox(L, p, cls, nullptr, {}, false, ptr ? ptr->liveness() : nullptr);
    } else {
        PushObjectBox(L, p, cls, nullptr, {}, false);
    }
}
template <class T>
void PushObject(lua_State* L, const std::shared_ptr<T>& ptr) {  // shared
    auto [p, cls] = detail::DynamicClass(ptr.get());
    PushObjectBox(L, p, cls, ptr, {}, false);
}
template <class T>
void PushWatched(lua_State* L, const std::shared_ptr<T>& ptr) {  // engine object: nil once destroyed
    PushObjectBox(L, ptr.get(), ClassOf<T>(), nullptr, ptr, true);
}
template <class T>
T* ToObject(lua_State* L, int idx) {
    return static_cast<T*>(ToObject(L, idx, ClassOf<T>()));
}
// The shared owner of the object at idx when the box shares ownership, else null.
template <class T>
std::shared_ptr<T> ToShared(lua_State* L, int idx) {
    ObjectBox* box = ToObjectBox(L, idx);
    T* p = ToObject<T>(L, idx);
    if (!box || !p) return nullptr;
    if (box->owner) return std::shared_ptr<T>(box->owner, p);
    if (box->watched) {
        if (auto locked = box->watch.lock()) return std::shared_ptr<T>(locked, p);
    }
    return nullptr;
}

}  // namespace binding
