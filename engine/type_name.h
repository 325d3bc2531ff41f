// The readable name of a C++ type, for messages.
#pragma once

#include <string>
#include <typeinfo>

namespace engine {

// The demangled name ("frame::ProcInit"); the compiler's own name when it cannot be demangled.
std::string DemangledName(const std::type_info& type);

}  // namespace engine
