/*
 * Checks a whole scene definition without making any object, and turns it into a plan the loader
 * can carry out. CheckScene builds a Checker, which first indexes the objects by parent and name
 * and then walks them once in scene order, planning one entry for each listed component. Asset
 * references are looked up here, while object references become indices, because no live object
 * exists yet to point at. A fault throws SceneRefused and the half-built plan goes with it; an
 * older plain-text path that finds nothing suitable only adds a warning to the plan.
 */
#include "engine/scene_references.h"

#include <cfloat>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace engine {
namespace {

using Kind = FieldDeclaration::Kind;

// Used in messages only. Infinities and NaN print without a point and are left as they are.
std::string Number(double v) {
    std::string text = std::to_string(v);
    // Drop the fixed notation's trailing zeros ("3.000000" -> "3").
    if (text.find('.') != std::string::npos) {
        // The point stops the trimming: "100.000000" becomes "100." and then "100", while
        // "0.250000" becomes "0.25".
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

// A parent that does not come first leaves the object a root, as the loader does.
int ParentOf(const SceneDefinition& scene, std::size_t i) {
    // Must agree with the loader, or paths checked here would name other objects than the ones
    // made. For object 2 a parent of 1 holds, while 2 or 5 gives -1. A parent is thus smaller than
    // its child, so any walk upwards ends.
    const int parent = scene.objects[i].parent;
    return parent >= 0 && parent < static_cast<int>(i) ? parent : -1;
}

std::string Count(std::size_t n, const char* what) {
    return std::to_string(n) + " " + what;
}

// A double can be finite and still too large for a float: 1e39 is refused here because it exceeds
// FLT_MAX.
bool FiniteFloat(double v) {
    return std::isfinite(v) && std::fabs(v) <= FLT_MAX;
}

bool AllFinite(const std::vector<float>& numbers) {
    for (float f : numbers)
        if (!std::isfinite(f)) return false;
    return true;
}

bool IsReference(const ComponentFields::Value& v) {
    return std::holds_alternative<AssetReference>(v) ||
           std::holds_alternative<std::vector<AssetReference>>(v) ||
           std::holds_alternative<ObjectReference>(v) ||
           std::holds_alternative<std::vector<ObjectReference>>(v);
}

// Holds references to the scene and the bundles, and its index views the scene's own name strings,
// so both must outlive it and the scene must not change meanwhile.
class Checker {
  public:
    Checker(const SceneDefinition& scene, const SceneBundles& bundles)
        : scene_(scene), bundles_(bundles), bundleName_(bundles.name()) {
        // Siblings of the same name share one entry, which is how an ambiguous path is noticed
        // later.
        for (std::size_t i = 0; i < scene.objects.size(); ++i)
            children_[{ParentOf(scene, i), scene.objects[i].name}].push_back(static_cast<int>(i));
    }

    ScenePlan Run() {
        for (std::size_t i = 0; i < scene_.objects.size(); ++i) {
            for (const SceneComponent& c : scene_.objects[i].components)
                plan_.components.push_back(CheckComponent(static_cast<int>(i), c));
            // Appends the running total after each object: objects with 2, 0 and 3 components
            // append 2, 2 and 5, so an object without components still has its place.
            plan_.first.push_back(plan_.components.size());
        }
        // The move empties the plan, so a Checker serves for one Run.
        return std::move(plan_);
    }

  private:
    // The component and field at fault, for messages.
    struct Where {
        int object;
        const std::string& type;
        const std::string& field;
    };

    std::string Scene() const {
        return "Scene '" + scene_.name + "' " +
               (bundleName_.empty() ? std::string("(no bundle)") : "of bundle '" + bundleName_ + "'");
    }
    std::string Place(const Where& w) const {
        return "object '" + ScenePath(scene_, w.object) + "', " + w.type + "." + w.field;
    }
    // Being noreturn lets callers end on a refusal without a return value, as FindAsset does.
    [[noreturn]] void Refuse(const Where& w, const std::string& what) const {
        throw SceneRefused(Scene() + " is refused: " + Place(w) + ": " + what);
    }

    ScenePlan::Component CheckComponent(int object, const SceneComponent& c) {
        ScenePlan::Component out;
        out.type = ComponentTypes::Find(c.type);
        // An unregistered type still yields an entry, since the loader pairs planned components
        // with the scene's by position.
        out.fields = c.fields;
        // A type that is not registered is dropped by the loader; nothing of it is read.
        if (!out.type) return out;
        // Walks the scene's fields, not the copy, because SetResolved changes the copy during the
        // loop.
        for (const auto& [name, value] : c.fields.values()) {
            const Where where{object, c.type, name};
            const FieldDeclaration* d = out.type->Field(name);
            if (!d) {
                // Without a declaration nothing says which asset type or component a reference
                // must resolve to; plain values stay in the copy as written.
                if (IsReference(value)) Refuse(where, "takes no reference");
                continue;
            }
            if (!d->IsReference()) {
                CheckPlain(where, *d, value);
            } else if (d->kind == Kind::Asset || d->kind == Kind::Assets) {
                out.fields.SetResolved(name, Assets(where, *d, value));
            } else if (auto targets = Objects(where, *d, value)) {
                out.objects.push_back({name, d->pick, std::move(*targets)});
            }
        }
        return out;
    }

    // The tail of the message stays empty when the value is of another kind altogether, so the
    // error then says only what the field needs.
    void CheckPlain(const Where& w, const FieldDeclaration& d, const ComponentFields::Value& value) const {
        const auto* number = std::get_if<double>(&value);
        const auto* numbers = std::get_if<std::vector<float>>(&value);
        const auto* texts = std::get_if<std::vector<std::string>>(&value);
        bool ok = false;
        std::string over;
        switch (d.kind) {
            case Kind::Flag:
                ok = std::holds_alternative<bool>(value);
                break;
            case Kind::Number:
                ok = number && FiniteFloat(*number);
                if (number && !ok) over = ", not " + Number(*number);
                break;
            case Kind::Whole:
                // With a range of 0 to 31, 8 passes, 8.5 fails the truncation test and 32 fails
                // the upper bound. NaN fails too, as it equals nothing, itself included.
                ok = number && std::trunc(*number) == *number && *number >= d.min && *number <= d.max;
                if (number && !ok) over = ", not " + Number(*number);
                break;
            case Kind::Text:
                ok = std::holds_alternative<std::string>(value);
                break;
            case Kind::Texts: {
                // An empty list of numbers counts as zero texts, since an empty list has no
                // element to show its kind. SIZE_MAX marks a value that is no list of texts and
                // keeps that count out of the message.
                const std::size_t n = texts ? texts->size() : numbers && numbers->empty() ? 0 : SIZE_MAX;
                ok = n <= d.maxCount;
                if (n != SIZE_MAX && !ok) over = ", not " + Count(n, "texts");
                break;
            }
            case Kind::Numbers:
                ok = numbers && numbers->size() == d.size && AllFinite(*numbers);
                if (numbers && numbers->size() != d.size) over = ", not " + std::to_string(numbers->size());
                break;
            case Kind::NumberGroups:
                // The limit counts groups, not numbers. With groups of 16, 32 numbers make 2
                // groups, 40 are refused because 8 are left over, and an empty list is zero
                // groups.
                ok = numbers && numbers->size() % d.size == 0 && numbers->size() / d.size <= d.maxCount &&
                     AllFinite(*numbers);
                if (numbers && !ok) over = ", not " + Count(numbers->size(), "numbers");
                break;
            // Reference kinds are routed elsewhere by CheckComponent; any kind without a case here
            // is refused, as ok is still false.
            default:
                break;
        }
        if (!ok) Refuse(w, "needs " + d.Describe() + over);
    }

    // A single asset is handled as a list of one. The result keeps the order and duplicates of the
    // references and holds no null, because a failed lookup refuses the scene.
    std::vector<std::shared_ptr<Asset>> Assets(const Where& w, const FieldDeclaration& d,
                                               const ComponentFields::Value& value) const {
        std::vector<AssetReference> refs;
        if (d.kind == Kind::Asset && std::holds_alternative<AssetReference>(value))
            refs.push_back(std::get<AssetReference>(value));
        else if (d.kind == Kind::Assets && std::holds_alternative<std::vector<AssetReference>>(value))
            refs = std::get<std::vector<AssetReference>>(value);
        else
            Refuse(w, "needs " + d.Describe());
        // Tested before the lookups, so an overlong list loads nothing.
        if (refs.size() > d.maxCount)
            Refuse(w, "names " + Count(refs.size(), "assets") + ", at most " + std::to_string(d.maxCount));
        std::vector<std::shared_ptr<Asset>> out;
        for (const AssetReference& r : refs) out.push_back(FindAsset(w, d.assetType, r));
        return out;
    }

    std::shared_ptr<Asset> FindAsset(const Where& w, AssetType type, const AssetReference& r) const {
        std::shared_ptr<AssetBundle> bundle;
        std::string bundleName;
        if (r.bundle.empty()) {
            bundle = bundles_.own();
            bundleName = bundleName_;
            if (!bundle)
                Refuse(w, "'" + r.name + "' names an asset of the scene's bundle, which is not open");
        } else {
            std::string reason;
            bundle = bundles_.Dependency(r.bundle, reason);
            bundleName = r.bundle;
            if (!bundle) Refuse(w, "'" + r.bundle + ":" + r.name + "': " + reason);
        }
        if (auto asset = bundle->LoadAsset(r.name, type)) return asset;
        // This second lookup, without a type, serves only to tell a wrong type from a missing
        // asset in the error.
        if (auto other = bundle->LoadAsset(r.name))
            Refuse(w, "'" + r.name + "' of " + bundleName + " is a " + AssetTypeName(other->type()) +
                          ", not a " + AssetTypeName(type));
        Refuse(w, std::string("no ") + AssetTypeName(type) + " '" + r.name + "' in " + bundleName);
    }

    // The indices of the objects the field names; none for an older plain-text path that named nothing
    // suitable (a warning is kept).
    std::optional<std::vector<int>> Objects(const Where& w, const FieldDeclaration& d,
                                            const ComponentFields::Value& value) {
        std::vector<ObjectReference> refs;
        if (d.kind == Kind::Object && std::holds_alternative<ObjectReference>(value)) {
            refs.push_back(std::get<ObjectReference>(value));
        } else if (d.kind == Kind::Objects && std::holds_alternative<std::vector<ObjectReference>>(value)) {
            refs = std::get<std::vector<ObjectReference>>(value);
        } else if (d.acceptsPath && std::holds_alternative<std::string>(value)) {
            std::string path = std::get<std::string>(value);
            // Only the plain-text form may start with a slash: "/Root/Child" is read as
            // "Root/Child". In an object reference the same slash would ask for a root with an
            // empty name.
            if (path.starts_with('/')) path.erase(0, 1);
            std::string why;
            if (auto index = FindObject(d, path, why)) return std::vector<int>{*index};
            plan_.warnings.push_back(Scene() + ": " + Place(w) + ": " + why + "; left unset");
            // Differs from an empty list: nullopt plans nothing for the field, while an empty list
            // of references is planned and resolves to no objects.
            return std::nullopt;
        } else {
            Refuse(w, "needs " + d.Describe());
        }
        if (refs.size() > d.maxCount)
            Refuse(w, "names " + Count(refs.size(), "objects") + ", at most " + std::to_string(d.maxCount));
        std::vector<int> out;
        for (const ObjectReference& r : refs) {
            std::string why;
            const auto index = FindObject(d, r.path, why);
            if (!index) Refuse(w, why);
            out.push_back(*index);
        }
        return out;
    }

    // Each failing return fills in the reason, and the caller decides whether it refuses the scene
    // or becomes a warning.
    std::optional<int> FindObject(const FieldDeclaration& d, const std::string& path,
                                  std::string& why) const {
        const std::vector<int> named = Named(path);
        if (named.empty()) {
            why = "no object '" + path + "' in the scene";
            return std::nullopt;
        }
        if (named.size() > 1) {
            why = "'" + path + "' names " + Count(named.size(), "objects of the scene");
            return std::nullopt;
        }
        const int index = named.front();
        if (!Provides(index, d.target)) {
            why = "'" + path + "' has no " + d.targetName;
            return std::nullopt;
        }
        return index;
    }

    // The objects a path names, walked name by name from the roots, so that finding one costs its path's
    // length and not the scene's.
    std::vector<int> Named(std::string_view path) const {
        // Starts from -1, the parent key of the roots, and keeps every match at each step. If two
        // roots are called A and only one has a child B, "A/B" goes from two candidates to one and
        // is not ambiguous.
        std::vector<int> at{-1}, next;
        for (std::size_t begin = 0;;) {
            // The last name has no slash after it, so the end is clamped to the path's length,
            // which also ends the loop. A trailing slash asks for a child with an empty name.
            const std::size_t end = std::min(path.find('/', begin), path.size());
            const std::string_view name = path.substr(begin, end - begin);
            next.clear();
            for (int parent : at) {
                auto it = children_.find({parent, name});
                if (it != children_.end()) next.insert(next.end(), it->second.begin(), it->second.end());
            }
            std::swap(at, next);
            if (at.empty() || end == path.size()) return at;
            begin = end + 1;
        }
    }

    bool Provides(int object, std::type_index target) const {
        // True without looking at the list, as every object has these two.
        if (target == typeid(GameObject) || target == typeid(Transform)) return true;
        for (const SceneComponent& c : scene_.objects[object].components) {
            const ComponentTypes::Type* type = ComponentTypes::Find(c.type);
            // Unregistered types are passed over because the loader will not attach them.
            if (type && type->Is(target)) return true;
        }
        return false;
    }

    const SceneDefinition& scene_;
    const SceneBundles& bundles_;
    const std::string bundleName_;
    struct Child {
        int parent;  // -1 for a root
        std::string_view name;
        bool operator==(const Child&) const = default;
    };
    // The multiplication spreads small parent indices over the high bits as well. A clash costs
    // only time, since equality still compares both members.
    struct ChildHash {
        std::size_t operator()(const Child& c) const {
            return std::hash<std::string_view>{}(c.name) ^
                   (std::hash<int>{}(c.parent) * 0x9E3779B97F4A7C15ull);
        }
    };
    // The objects of each parent by name.
    std::unordered_map<Child, std::vector<int>, ChildHash> children_;
    ScenePlan plan_;
};

}  // namespace

std::string ScenePath(const SceneDefinition& scene, int index) {
    std::vector<const std::string*> names;
    for (int i = index; i >= 0; i = ParentOf(scene, static_cast<std::size_t>(i)))
        names.push_back(&scene.objects[static_cast<std::size_t>(i)].name);
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        // The second test keeps the slash after a root with an empty name: "" and "B" give "/B",
        // not "B".
        if (!path.empty() || it != names.rbegin()) path += '/';
        path += **it;
    }
    return path;
}

ScenePlan CheckScene(const SceneDefinition& scene, const SceneBundles& bundles) {
    return Checker(scene, bundles).Run();
}

}  // namespace engine
