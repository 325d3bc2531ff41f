// TextMap: a text-to-text map that keeps its members in the order they were added, as the outside SDKs'
// event parameters are passed.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace engine {

using TextMap = std::vector<std::pair<std::string, std::string>>;

}  // namespace engine
