/*
 * Turns scene text into a SceneDefinition and back. Reading runs from JsonReader, which hands over
 * one object at a time, through ReadObject and ReadComponent to ReadFields, where the JSON type of
 * a value picks the kind of field. A text such as "#2 'Lamp'" goes down with the calls, so that a
 * refusal, thrown as std::runtime_error, names the object. Writing walks the definition in list
 * order and turns fields back through FieldJson.
 */
#include "engine/scene_description.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <type_traits>

#include "engine/json_reader.h"

namespace engine {
namespace {

using nlohmann::json;

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw std::runtime_error("scene object " + where + ": " + what);
}

// A value read by one of the engine's checked readers, refused with the description's own text: `what`
// is that text, or a function that makes it, so that a value read well builds none.
template <class What, class Read>
auto Checked(const std::string& where, const What& what, Read read) {
    // Only std::runtime_error is replaced; others, such as std::bad_alloc or nlohmann's own
    // exceptions, pass through with their own text.
    try {
        return read();
    } catch (const std::runtime_error&) {
        if constexpr (std::is_invocable_v<const What&>)
            Fail(where, what());
        else
            Fail(where, what);
    }
}

std::vector<float> Numbers(const json& value, std::size_t size, const std::string& where, const char* key) {
    // Position passes 3 and rotation 4; ReadFields passes the list's own size, so there just the
    // elements are checked.
    if (!value.is_array() || value.size() != size)
        Fail(where, std::string("\"") + key + "\" needs " + std::to_string(size) + " numbers");
    std::vector<float> out;
    out.reserve(size);
    const auto what = [key] {
        return std::string("\"") + key + "\" holds a value that is not a finite number";
    };
    for (const json& n : value) out.push_back(Checked(where, what, [&] { return ReadFloat(n, key); }));
    return out;
}

// The caller has seen that the first element is a text, so ["a", 1] fails here, while [1, "a"]
// goes to Numbers instead.
std::vector<std::string> Texts(const json& value, const std::string& where, const std::string& key) {
    std::vector<std::string> out;
    for (const json& t : value) {
        if (!t.is_string()) Fail(where, "\"" + key + "\" mixes texts with other values");
        out.push_back(t.get<std::string>());
    }
    return out;
}

// "bundle:asset" names an asset of a dependency; split at the first colon.
AssetReference ReadAssetName(const json& value, const std::string& where, const std::string& key) {
    if (!value.is_string() || value.get_ref<const std::string&>().empty())
        Fail(where, "field \"" + key + "\" needs asset names that are texts, not empty");
    const std::string& text = value.get_ref<const std::string&>();
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) return {"", text};
    // Refuses ":logo" and "ui:", where one side would be empty.
    if (colon == 0 || colon + 1 == text.size())
        Fail(where,
             "field \"" + key + "\": '" + text + "' needs a bundle and an asset name around its colon");
    // "ui:icons:ok" gives the bundle "ui" and the asset "icons:ok", as later colons stay in the
    // name.
    return {text.substr(0, colon), text.substr(colon + 1)};
}

ObjectReference ReadObjectPath(const json& value, const std::string& where, const std::string& key) {
    if (!value.is_string() || value.get_ref<const std::string&>().empty())
        Fail(where, "field \"" + key + "\" needs object paths that are texts, not empty");
    return {value.get<std::string>()};
}

// {"asset": ...}, {"assets": [...]}, {"object": ...} or {"objects": [...]}.
ComponentFields::Value ReadReference(const json& value, const std::string& where, const std::string& key) {
    const std::string forms =
        "field \"" + key + "\" needs one of \"asset\", \"assets\", \"object\" or \"objects\"";
    // Exactly one member, which also makes the begin() below valid: {} and {"asset": "a",
    // "object": "b"} are refused.
    if (value.size() != 1) Fail(where, forms);
    const auto item = value.items().begin();
    const std::string form = item.key();
    const json& target = item.value();
    if (form == "asset") return ReadAssetName(target, where, key);
    if (form == "object") return ReadObjectPath(target, where, key);
    if (form != "assets" && form != "objects") Fail(where, forms);
    if (!target.is_array()) Fail(where, "field \"" + key + "\": \"" + form + "\" needs a list");
    // The key decides the type, not the length: {"assets": ["logo"]} stays a list of one.
    if (form == "assets") {
        std::vector<AssetReference> out;
        for (const json& t : target) out.push_back(ReadAssetName(t, where, key));
        return out;
    }
    std::vector<ObjectReference> out;
    for (const json& t : target) out.push_back(ReadObjectPath(t, where, key));
    return out;
}

ComponentFields ReadFields(const json& fields, const std::string& where) {
    if (!fields.is_object()) Fail(where, "component fields need an object");
    ComponentFields out;
    for (const auto& item : fields.items()) {
        const std::string& key = item.key();
        const json& value = item.value();
        if (value.is_boolean()) {
            out.Set(key, value.get<bool>());
        } else if (value.is_number()) {
            out.Set(key, Checked(
                             where, [&] { return "field \"" + key + "\" is not a finite number"; },
                             [&] { return ReadNumber(value, key); }));
        } else if (value.is_string()) {
            out.Set(key, value.get<std::string>());
        } else if (value.is_object()) {
            out.Set(key, ReadReference(value, where, key));
        } else if (value.is_array() && !value.empty() && value.front().is_string()) {
            out.Set(key, Texts(value, where, key));
        } else if (value.is_array()) {
            // Also reached by [], which has no element to show its kind and is kept as an empty
            // list of numbers.
            out.Set(key, Numbers(value, value.size(), where, key.c_str()));
        } else {
            Fail(where,
                 "field \"" + key +
                     "\" is neither a finite number, a flag, a text, a list of numbers, a list of texts "
                     "nor a reference");
        }
    }
    return out;
}

SceneComponent ReadComponent(const json& c, const std::string& where) {
    // A bare name such as "Light" is a component with no fields, the same as {"type": "Light"}.
    if (c.is_string()) return SceneComponent(c.get<std::string>());
    if (!c.is_object() || !c.contains("type") || !c.at("type").is_string())
        Fail(where, "a component is a type name or an object with a \"type\"");
    return SceneComponent(c.at("type").get<std::string>(),
                          c.contains("fields") ? ReadFields(c.at("fields"), where) : ComponentFields());
}

SceneObject ReadObject(const json& o, int index) {
    std::string where = "#" + std::to_string(index);
    if (!o.is_object() || !o.contains("name") || !o.at("name").is_string()) Fail(where, "needs a \"name\"");
    SceneObject object;
    object.name = o.at("name").get<std::string>();
    where += " '" + object.name + "'";
    // An absent member leaves the SceneObject default in place; the same goes for the members
    // below.
    if (const json* active = Member(o, "active"))
        object.active =
            Checked(where, "\"active\" needs true or false", [&] { return ReadFlag(*active, "active"); });
    // The upper bound index - 1 makes parents come before their children, which rules out cycles:
    // object 3 may name -1 to 2, object 0 only -1.
    if (const json* parent = Member(o, "parent"))
        object.parent =
            static_cast<int>(Checked(where, "\"parent\" needs the index of an earlier object, or -1",
                                     [&] { return ReadWhole(*parent, -1, index - 1, "parent"); }));
    if (const json* layer = Member(o, "layer"))
        object.layer = static_cast<int>(Checked(where, "\"layer\" needs a layer from 0 to 31",
                                                [&] { return ReadWhole(*layer, 0, 31, "layer"); }));
    if (o.contains("position")) {
        auto v = Numbers(o.at("position"), 3, where, "position");
        object.localPosition = {v[0], v[1], v[2]};
    }
    if (o.contains("rotation")) {
        auto v = Numbers(o.at("rotation"), 4, where, "rotation");
        const Quaternion q(v[0], v[1], v[2], v[3]);
        const float norm = Quaternion::Dot(q, q);
        // The norm is a squared length, so 1e-12 stands for a length of 1e-6. [0, 0, 0, 2] gives 4
        // and passes, as the length need not be 1. [0, 0, 0, 0] has no direction to normalise, and
        // components near 1e20 square past the range of float to infinity; both are refused.
        if (!(norm >= 1e-12f && std::isfinite(norm))) Fail(where, "\"rotation\" is not a rotation");
        object.localRotation = q;  // the transform normalises it
    }
    if (o.contains("scale")) {
        auto v = Numbers(o.at("scale"), 3, where, "scale");
        object.localScale = {v[0], v[1], v[2]};
    }
    if (o.contains("components")) {
        if (!o.at("components").is_array()) Fail(where, "\"components\" needs a list");
        for (const json& c : o.at("components")) object.components.push_back(ReadComponent(c, where));
    }
    return object;
}

// The inverse of ReadAssetName: {"ui", "ok"} gives "ui:ok", and an empty bundle gives the bare
// name without a colon.
std::string AssetName(const AssetReference& r) {
    return r.bundle.empty() ? r.name : r.bundle + ":" + r.name;
}

// Visitor for the value of a field. The reference types get the object forms that ReadReference
// accepts; anything else takes the template, because a non-template overload wins when both match
// exactly.
struct FieldJson {
    json operator()(const AssetReference& r) const { return {{"asset", AssetName(r)}}; }
    json operator()(const std::vector<AssetReference>& list) const {
        json names = json::array();
        for (const auto& r : list) names.push_back(AssetName(r));
        return {{"assets", std::move(names)}};
    }
    json operator()(const ObjectReference& r) const { return {{"object", r.path}}; }
    json operator()(const std::vector<ObjectReference>& list) const {
        json paths = json::array();
        for (const auto& r : list) paths.push_back(r.path);
        return {{"objects", std::move(paths)}};
    }
    template <class Plain>
    json operator()(const Plain& plain) const {
        return plain;
    }
};

json FieldsJson(const ComponentFields& fields) {
    json out = json::object();
    for (const auto& [name, value] : fields.values()) out[name] = std::visit(FieldJson{}, value);
    return out;
}

}  // namespace

SceneDefinition ParseSceneDescription(std::string name, std::string_view text) {
    SceneDefinition definition{name, {}};
    // Each object is read as soon as its text is, and only its own tree is held meanwhile: a
    // description is refused before it is built whole, within the reader's bound on what it builds.
    JsonReader reader("scene " + name);
    // Must be set up before Read, which runs the callback while parsing. The index is the object's
    // place in the list and bounds its parent.
    reader.ForEach("objects", [&](json object, std::size_t index) {
        definition.objects.push_back(ReadObject(object, static_cast<int>(index)));
    });
    const json doc = reader.Read(text);
    // Without an "objects" list there is nothing to call back for, and the empty definition would
    // pass for a scene with no objects. {"objects": []} is accepted and gives just that.
    if (!doc.is_object() || !doc.contains("objects") || !doc.at("objects").is_array())
        throw std::runtime_error("scene " + name + " needs a list \"objects\"");
    return definition;
}

std::string WriteSceneDescription(const SceneDefinition& definition) {
    json objects = json::array();
    // Objects are written one for one in list order, so parent indices still point at the same
    // objects. ReadObject accepts only earlier parents, so the definition must keep that order
    // too.
    for (const SceneObject& o : definition.objects) {
        json out = {{"name", o.name}};
        // A member left out is read back as the SceneObject default, so the values tested here
        // have to match those defaults or the round trip changes the scene.
        if (!o.active) out["active"] = false;
        if (o.parent >= 0) out["parent"] = o.parent;
        if (o.layer != 0) out["layer"] = o.layer;
        if (!(o.localPosition == Vector3::zero()))
            out["position"] = {o.localPosition.x, o.localPosition.y, o.localPosition.z};
        if (!(o.localRotation == Quaternion::identity()))
            out["rotation"] = {o.localRotation.x, o.localRotation.y, o.localRotation.z, o.localRotation.w};
        if (!(o.localScale == Vector3::one()))
            out["scale"] = {o.localScale.x, o.localScale.y, o.localScale.z};
        json components = json::array();
        for (const SceneComponent& c : o.components) {
            if (c.fields.empty())
                components.push_back(c.type);
            else
                components.push_back({{"type", c.type}, {"fields", FieldsJson(c.fields)}});
        }
        if (!components.empty()) out["components"] = std::move(components);
        objects.push_back(std::move(out));
    }
    // dump() throws nlohmann::json::type_error when a name or text is not UTF-8, so nothing is
    // returned then.
    return json{{"objects", std::move(objects)}}.dump();
}

}  // namespace engine
