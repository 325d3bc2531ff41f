// The checks of the build's settings: every key the client reads, with the type and range it must have.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace frame {

// One line per bad or missing key, "<key>: <what is expected>"; empty when all are good.
// Keys the client does not read are left alone.
std::vector<std::string> CheckSettings(const nlohmann::json& settings);

}  // namespace frame
