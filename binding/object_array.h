// ObjectArray: an array of script values as one host object (what the scripts see as an object array).
//
// Scripts read arr.Length and arr[i] for 0 <= i < Length; other indexes read as nil.
#pragma once

#include <lua.hpp>
#include <vector>

#include "binding/lua_ref.h"

namespace binding {

struct ObjectArray {
    std::vector<Object> items;
};

// Registers the class ObjectArray on the state (every state of the binding layer has it).
void RegisterObjectArray(lua_State* L);

}  // namespace binding
