// Config: the static configuration that names the application package.
#pragma once

#include <string>

namespace platform {

struct Config {
    static constexpr const char* companyName = "Marvoset";
    static constexpr const char* productName = "Tovaska";
    static constexpr const char* identifier = "com.marvoset.game.tovaska";
    static inline std::string configPackageName = identifier;
    static inline std::string packageName = configPackageName;
};

}  // namespace platform
