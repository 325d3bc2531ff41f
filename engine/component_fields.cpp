#include "engine/component_fields.h"

#include <cmath>
#include <limits>

namespace engine {

const std::vector<float>* ComponentFields::List(std::string_view name, std::size_t size) const {
    const auto* list = Find<std::vector<float>>(name);
    return list && list->size() == size ? list : nullptr;
}

std::optional<bool> ComponentFields::GetBool(std::string_view name) const {
    if (const bool* b = Find<bool>(name)) return *b;
    return std::nullopt;
}

std::optional<double> ComponentFields::GetNumber(std::string_view name) const {
    if (const double* d = Find<double>(name)) return *d;
    return std::nullopt;
}

std::optional<float> ComponentFields::GetFloat(std::string_view name) const {
    if (auto d = GetNumber(name)) return static_cast<float>(*d);
    return std::nullopt;
}

std::optional<int> ComponentFields::GetInt(std::string_view name) const {
    auto d = GetNumber(name);
    if (!d || std::trunc(*d) != *d || *d < std::numeric_limits<int>::min() ||
        *d > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*d);
}

std::optional<std::string> ComponentFields::GetString(std::string_view name) const {
    if (const auto* s = Find<std::string>(name)) return *s;
    return std::nullopt;
}

std::optional<Vector2> ComponentFields::GetVector2(std::string_view name) const {
    if (const auto* v = List(name, 2)) return Vector2((*v)[0], (*v)[1]);
    return std::nullopt;
}

std::optional<Vector3> ComponentFields::GetVector3(std::string_view name) const {
    if (const auto* v = List(name, 3)) return Vector3((*v)[0], (*v)[1], (*v)[2]);
    return std::nullopt;
}

std::optional<Vector4> ComponentFields::GetVector4(std::string_view name) const {
    if (const auto* v = List(name, 4)) return Vector4((*v)[0], (*v)[1], (*v)[2], (*v)[3]);
    return std::nullopt;
}

std::optional<Quaternion> ComponentFields::GetQuaternion(std::string_view name) const {
    if (const auto* v = List(name, 4)) return Quaternion((*v)[0], (*v)[1], (*v)[2], (*v)[3]);
    return std::nullopt;
}

std::optional<Color> ComponentFields::GetColor(std::string_view name) const {
    if (const auto* v = List(name, 4)) return Color((*v)[0], (*v)[1], (*v)[2], (*v)[3]);
    return std::nullopt;
}

std::optional<std::vector<float>> ComponentFields::GetNumbers(std::string_view name) const {
    if (const auto* v = Find<std::vector<float>>(name)) return *v;
    return std::nullopt;
}

std::optional<std::vector<std::string>> ComponentFields::GetTexts(std::string_view name) const {
    if (const auto* v = Find<std::vector<std::string>>(name)) return *v;
    if (const auto* n = Find<std::vector<float>>(name); n && n->empty()) return std::vector<std::string>{};
    return std::nullopt;
}

}  // namespace engine

namespace engine {

void ComponentFields::SetResolved(std::string name, std::vector<std::shared_ptr<Asset>> assets) {
    resolved_[std::move(name)] = Resolved{std::move(assets), {}};
}

void ComponentFields::SetResolved(std::string name, std::vector<Ref<Object>> objects) {
    resolved_[std::move(name)] = Resolved{{}, std::move(objects)};
}

}  // namespace engine
