/*
 * Keeps one process-wide table of component types keyed by name, builds the declarations of their
 * fields, and turns a type name into a component on an object. Registrations end in Add and
 * lookups in Find; Create chains Find, Attach, ReadFields and Wake. A type with a factory leaves
 * that path after Attach, because its factory has done the rest. Declarations are plain data here:
 * no value is compared with them.
 */
#include "engine/component_types.h"

#include <algorithm>
#include <map>

namespace engine {
namespace {
// The map is built on the first call, so a registration that runs during static initialisation
// still finds it ready. std::less<> lets a string_view be looked up without making a string.
std::map<std::string, ComponentTypes::Type, std::less<>>& Types() {
    static std::map<std::string, ComponentTypes::Type, std::less<>> types;
    return types;
}

FieldDeclaration Declare(std::string name, FieldDeclaration::Kind kind) {
    FieldDeclaration d;
    d.name = std::move(name);
    d.kind = kind;
    return d;
}
}  // namespace

namespace field {
using Kind = FieldDeclaration::Kind;

FieldDeclaration Flag(std::string name) {
    return Declare(std::move(name), Kind::Flag);
}
FieldDeclaration Number(std::string name) {
    return Declare(std::move(name), Kind::Number);
}
// The bounds are held as doubles, and both ends belong to the range.
FieldDeclaration Whole(std::string name, double min, double max) {
    FieldDeclaration d = Declare(std::move(name), Kind::Whole);
    d.min = min;
    d.max = max;
    return d;
}
FieldDeclaration Text(std::string name) {
    return Declare(std::move(name), Kind::Text);
}
FieldDeclaration Texts(std::string name, std::size_t maxCount) {
    FieldDeclaration d = Declare(std::move(name), Kind::Texts);
    d.maxCount = maxCount;
    return d;
}
FieldDeclaration Numbers(std::string name, std::size_t size) {
    FieldDeclaration d = Declare(std::move(name), Kind::Numbers);
    d.size = size;
    return d;
}
// maxGroups counts groups, not numbers: size 3 with maxGroups 4 allows 12 numbers.
FieldDeclaration NumberGroups(std::string name, std::size_t size, std::size_t maxGroups) {
    FieldDeclaration d = Declare(std::move(name), Kind::NumberGroups);
    d.size = size;
    d.maxCount = maxGroups;
    return d;
}
FieldDeclaration Asset(std::string name, AssetType type) {
    FieldDeclaration d = Declare(std::move(name), Kind::Asset);
    d.assetType = type;
    return d;
}
FieldDeclaration Assets(std::string name, AssetType type, std::size_t maxCount) {
    FieldDeclaration d = Declare(std::move(name), Kind::Assets);
    d.assetType = type;
    d.maxCount = maxCount;
    return d;
}
// Works on its own copy of the declaration, so it wraps a call such as Object<T>(...) directly.
FieldDeclaration OrPath(FieldDeclaration object) {
    object.acceptsPath = true;
    return object;
}
}  // namespace field

namespace {
std::string Count(std::size_t n, const char* what) {
    return std::to_string(n) + " " + what;
}

}  // namespace

std::string FieldDeclaration::Describe() const {
    // Without this test an unlimited field would print the largest size_t as its limit.
    const std::string most = maxCount == kUnlimited ? "" : ", at most " + std::to_string(maxCount);
    const std::string with = target == typeid(GameObject) ? std::string() : " with a " + targetName;
    const std::string orPath = acceptsPath ? " (or the path as a text)" : "";
    switch (kind) {
        case Kind::Flag:
            return "true or false";
        case Kind::Number:
            return "a finite number";
        case Kind::Whole:
            // The casts drop the decimals that to_string gives a double: 4 would otherwise read
            // "4.000000".
            return "a whole number from " + std::to_string(static_cast<long long>(min)) + " to " +
                   std::to_string(static_cast<long long>(max));
        case Kind::Text:
            return "a text";
        case Kind::Texts:
            return "a list of texts" + most;
        case Kind::Numbers:
            return Count(size, "numbers");
        case Kind::NumberGroups:
            return size == 1 ? "a list of numbers" + most
                             : "a list of numbers in groups of " + std::to_string(size) + most + " groups";
        case Kind::Asset:
            return std::string("{\"asset\": name} of a ") + AssetTypeName(assetType);
        case Kind::Assets:
            return std::string("{\"assets\": [names]} of ") + AssetTypeName(assetType) + most;
        case Kind::Object:
            return "{\"object\": path} of an object" + with + orPath;
        case Kind::Objects:
            return "{\"objects\": [paths]} of objects" + with + most;
    }
    // Reached only by a kind outside the enumeration.
    return "";
}

// Null means the type does not declare the field; of two declarations with one name, the first is
// found.
const FieldDeclaration* ComponentTypes::Type::Field(std::string_view field) const {
    for (const auto& f : fields)
        if (f.name == field) return &f;
    return nullptr;
}

// Compares exact classes and knows nothing of inheritance, so a base class counts only when it was
// listed at registration. A type with an empty list matches nothing.
bool ComponentTypes::Type::Is(std::type_index target) const {
    return std::find(classes.begin(), classes.end(), target) != classes.end();
}

void ComponentTypes::Add(std::string name, Factory factory, std::vector<std::type_index> classes) {
    Type type;
    type.name = std::move(name);
    type.factory = std::move(factory);
    type.classes = std::move(classes);
    Add(std::move(type));
}

void ComponentTypes::Add(Type type) {
    // Copied, not moved, so that the stored type keeps its own name beside the key.
    std::string name = type.name;
    // Assigning through [] replaces an earlier type in place: pointers handed out by Find stay
    // valid but then show the new contents.
    Types()[std::move(name)] = std::move(type);
}

std::vector<const ComponentTypes::Type*> ComponentTypes::All() {
    std::vector<const Type*> out;
    for (const auto& entry : Types()) out.push_back(&entry.second);
    return out;
}

bool ComponentTypes::Contains(std::string_view name) {
    return Find(name) != nullptr;
}

// The pointer stays good while more types are added, since map nodes do not move and nothing is
// erased.
const ComponentTypes::Type* ComponentTypes::Find(std::string_view name) {
    auto it = Types().find(name);
    return it == Types().end() ? nullptr : &it->second;
}

// The fields reach only a factory; for a class made by make, the caller passes them to ReadFields
// before Wake.
Component* ComponentTypes::Attach(const Type& type, GameObject& object, const ComponentFields& fields) {
    if (type.factory) return type.factory(object, fields);
    return object.AttachDormant(type.make(), type.callbacks);
}

void ComponentTypes::Wake(Component& component) {
    // A component that is on no object is left alone.
    if (GameObject* object = component.gameObject()) object->Wake(&component);
}

Component* ComponentTypes::Create(std::string_view name, GameObject& object, const ComponentFields& fields) {
    const Type* type = Find(name);
    if (!type) return nullptr;
    Component* component = Attach(*type, object, fields);
    // A factory has already taken the fields and woken its component, so going on would read them
    // a second time.
    if (!component || type->factory) return component;
    // Must come before Wake, so that Awake sees the values.
    component->ReadFields(fields);
    Wake(*component);
    return component;
}

}  // namespace engine
