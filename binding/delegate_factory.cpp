#include "binding/delegate_factory.h"

namespace binding {

std::map<std::type_index, std::string>& DelegateFactory::Bridges() {
    static std::map<std::type_index, std::string> bridges;
    return bridges;
}

}  // namespace binding
