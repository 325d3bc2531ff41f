// How an "object" value that host code carries in a std::any (event parameters, job results) appears
// to the scripts: nil, a boolean, a number, a text or byte string, or a value the scripts gave.
#pragma once

#include <any>

#include "binding/lua_ref.h"

namespace core {

// A type the scripts cannot be shown reads as nil.
binding::Object ToScriptValue(const std::any& value);

// A script's value as host code carries it: nil is an empty std::any, anything else a binding::Object.
std::any FromScriptValue(binding::Object value);

}  // namespace core
