#include "engine/component_types.h"

#include <map>

namespace engine {
namespace {
std::map<std::string, ComponentTypes::Factory, std::less<>>& Types() {
    static std::map<std::string, ComponentTypes::Factory, std::less<>> types;
    return types;
}
}  // namespace

void ComponentTypes::Add(std::string name, Factory factory) {
    Types()[std::move(name)] = std::move(factory);
}

bool ComponentTypes::Contains(std::string_view name) {
    return Types().find(name) != Types().end();
}

Component* ComponentTypes::Create(std::string_view name, GameObject& object, const ComponentFields& fields) {
    auto it = Types().find(name);
    if (it == Types().end()) return nullptr;
    return it->second(object, fields);
}

}  // namespace engine
