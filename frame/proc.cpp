#include "frame/proc.h"

#include <typeinfo>

#include "engine/type_name.h"

namespace frame {

std::string Proc::type() const {
    const std::string name = engine::DemangledName(typeid(*this));
    // The class name without its namespaces.
    auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

}  // namespace frame
