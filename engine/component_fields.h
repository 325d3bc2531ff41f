// ComponentFields: the named values that a scene description gives one component (numbers, flags,
// texts, lists of numbers for vectors, colours and tables, lists of texts, and references to assets and
// to objects of the scene), read by the component before its Awake.
#pragma once

#include <map>
#include <memory>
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
#include "engine/object.h"

namespace engine {

class Asset;

// An asset as a description names it: of the scene's own bundle when bundle is empty, else of that
// bundle, one of the scene bundle's manifest dependencies.
struct AssetReference {
    std::string bundle;
    std::string name;
    friend bool operator==(const AssetReference&, const AssetReference&) = default;
};

// A scene object as a description names it: the names from a root of the same scene down, joined by "/".
struct ObjectReference {
    std::string path;
    friend bool operator==(const ObjectReference&, const ObjectReference&) = default;
};

class ComponentFields {
  public:
    using Value =
        std::variant<bool, double, std::string, std::vector<float>, std::vector<std::string>, AssetReference,
                     std::vector<AssetReference>, ObjectReference, std::vector<ObjectReference>>;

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

    // References, as the scene loader resolved them before handing the fields over (a reference that
    // was not resolved reads as absent). An object reference resolves to the object itself or to the
    // component of the field's declared class on it.
    void SetResolved(std::string name, std::vector<std::shared_ptr<Asset>> assets);
    void SetResolved(std::string name, std::vector<Ref<Object>> objects);

    // The first asset of the field; null when absent or not a T.
    template <class T>
    std::shared_ptr<T> GetAsset(std::string_view name) const {
        const Resolved* r = FindResolved(name);
        return r && !r->assets.empty() ? std::dynamic_pointer_cast<T>(r->assets.front()) : nullptr;
    }
    // Every asset of the field, in order; an entry that is not a T is null.
    template <class T>
    std::optional<std::vector<std::shared_ptr<T>>> GetAssets(std::string_view name) const {
        const Resolved* r = FindResolved(name);
        if (!r) return std::nullopt;
        std::vector<std::shared_ptr<T>> out;
        for (const auto& a : r->assets) out.push_back(std::dynamic_pointer_cast<T>(a));
        return out;
    }
    // The first object of the field; null when absent or not a T.
    template <class T>
    Ref<T> GetObject(std::string_view name) const {
        const Resolved* r = FindResolved(name);
        return r && !r->objects.empty() ? r->objects.front().template As<T>() : Ref<T>();
    }
    template <class T>
    std::optional<std::vector<Ref<T>>> GetObjects(std::string_view name) const {
        const Resolved* r = FindResolved(name);
        if (!r) return std::nullopt;
        std::vector<Ref<T>> out;
        for (const auto& o : r->objects) out.push_back(o.template As<T>());
        return out;
    }

    // The values as written; what they resolved to does not count.
    friend bool operator==(const ComponentFields& a, const ComponentFields& b) {
        return a.values_ == b.values_;
    }

  private:
    struct Resolved {
        std::vector<std::shared_ptr<Asset>> assets;
        std::vector<Ref<Object>> objects;
    };
    // The field's value when it holds a T; null when absent or of another kind.
    template <class T>
    const T* Find(std::string_view name) const {
        auto it = values_.find(name);
        return it == values_.end() ? nullptr : std::get_if<T>(&it->second);
    }
    const Resolved* FindResolved(std::string_view name) const {
        auto it = resolved_.find(name);
        return it == resolved_.end() ? nullptr : &it->second;
    }
    const std::vector<float>* List(std::string_view name, std::size_t size) const;
    std::map<std::string, Value, std::less<>> values_;
    std::map<std::string, Resolved, std::less<>> resolved_;
};

}  // namespace engine
