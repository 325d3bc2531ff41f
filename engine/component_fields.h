// ComponentFields: the named values that a scene description gives one component (numbers, flags,
// texts, lists of numbers for vectors, colours and tables, and lists of texts), read by the component
// before its Awake.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

namespace engine {

class ComponentFields {
  public:
    using Value = std::variant<bool, double, std::string, std::vector<float>, std::vector<std::string>>;

    void Set(std::string name, Value value) { values_[std::move(name)] = std::move(value); }
    bool Has(std::string_view name) const { return values_.find(name) != values_.end(); }
    bool empty() const { return values_.empty(); }
    const std::map<std::string, Value, std::less<>>& values() const { return values_; }

    // Each getter answers nothing when the field is absent or holds another kind of value; vectors,
    // rotations and colours are lists of exactly 2, 3 or 4 numbers.
    std::optional<bool> GetBool(std::string_view name) const;
    std::optional<double> GetNumber(std::string_view name) const;
    std::optional<float> GetFloat(std::string_view name) const;
    // A number that is a whole int32.
    std::optional<int> GetInt(std::string_view name) const;
    std::optional<std::string> GetString(std::string_view name) const;
    std::optional<Vector2> GetVector2(std::string_view name) const;
    std::optional<Vector3> GetVector3(std::string_view name) const;
    std::optional<Vector4> GetVector4(std::string_view name) const;
    // (x, y, z, w).
    std::optional<Quaternion> GetQuaternion(std::string_view name) const;
    // (r, g, b, a).
    std::optional<Color> GetColor(std::string_view name) const;
    // A list of numbers of any length.
    std::optional<std::vector<float>> GetNumbers(std::string_view name) const;
    // A list of texts; an empty list (which a scene description cannot tell from an empty list of
    // numbers) answers an empty list of texts.
    std::optional<std::vector<std::string>> GetTexts(std::string_view name) const;

    friend bool operator==(const ComponentFields&, const ComponentFields&) = default;

  private:
    // The field's value when it holds a T; null when absent or of another kind.
    template <class T>
    const T* Find(std::string_view name) const {
        auto it = values_.find(name);
        return it == values_.end() ? nullptr : std::get_if<T>(&it->second);
    }
    const std::vector<float>* List(std::string_view name, std::size_t size) const;
    std::map<std::string, Value, std::less<>> values_;
};

}  // namespace engine
