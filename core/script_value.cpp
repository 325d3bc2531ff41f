/*
 * Converts values between std::any and the scripts' form. A non-nil script value is stored whole
 * as a binding::Object, which ToScriptValue tests for early, so it returns to the scripts
 * unconverted.
 */
#include "core/script_value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace core {

binding::Object ToScriptValue(const std::any& v) {
    if (!v.has_value()) return {};
    if (auto* p = std::any_cast<binding::Object>(&v)) return *p;
    if (auto* p = std::any_cast<bool>(&v)) return *p;
    if (auto* p = std::any_cast<int>(&v)) return *p;
    if (auto* p = std::any_cast<unsigned>(&v)) return static_cast<double>(*p);
    // Integers wider than int go through double, which is exact up to 2^53; beyond that the low
    // digits may change.
    if (auto* p = std::any_cast<long>(&v)) return static_cast<double>(*p);
    if (auto* p = std::any_cast<long long>(&v)) return static_cast<double>(*p);
    if (auto* p = std::any_cast<float>(&v)) return static_cast<double>(*p);
    if (auto* p = std::any_cast<double>(&v)) return *p;
    if (auto* p = std::any_cast<std::string>(&v)) return *p;
    // A null pointer reads as nil, since no text can be built from it.
    if (auto* p = std::any_cast<const char*>(&v)) return *p ? binding::Object(*p) : binding::Object();
    if (auto* p = std::any_cast<std::string_view>(&v)) return std::string(*p);
    if (auto* p = std::any_cast<std::vector<uint8_t>>(&v)) return std::string(p->begin(), p->end());
    return {};
}

std::any FromScriptValue(binding::Object value) {
    if (value.isNull()) return {};
    return value;
}

}  // namespace core
