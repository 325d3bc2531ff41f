#include "engine/component_types.h"

#include <algorithm>
#include <map>

namespace engine {
namespace {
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
FieldDeclaration OrPath(FieldDeclaration object) {
    object.acceptsPath = true;
    return object;
}
}  // namespace field

std::string FieldDeclaration::Describe() const {
    auto whole = [](double v) { return std::to_string(static_cast<long long>(v)); };
    auto most = [this](const char* what) {
        return maxCount == kUnlimited ? std::string(what)
                                      : std::string(what) + ", at most " + std::to_string(maxCount);
    };
    switch (kind) {
        case Kind::Flag:
            return "true or false";
        case Kind::Number:
            return "a number";
        case Kind::Whole:
            return "a whole number from " + whole(min) + " to " + whole(max);
        case Kind::Text:
            return "a text";
        case Kind::Texts:
            return most("a list of texts");
        case Kind::Numbers:
            return std::to_string(size) + " numbers";
        case Kind::NumberGroups:
            return most(size == 1 ? "a list of numbers"
                                  : ("groups of " + std::to_string(size) + " numbers").c_str());
        case Kind::Asset:
            return std::string("an asset of type ") + AssetTypeName(assetType);
        case Kind::Assets:
            return most((std::string("a list of assets of type ") + AssetTypeName(assetType)).c_str());
        case Kind::Object:
            return (targetName == "GameObject" ? std::string("an object") : "an object's " + targetName) +
                   (acceptsPath ? " (or its path as a text)" : "");
        case Kind::Objects:
            return most(targetName == "GameObject" ? "a list of objects"
                                                   : ("a list of objects' " + targetName).c_str());
    }
    return {};
}

const FieldDeclaration* ComponentTypes::Type::Field(std::string_view field) const {
    for (const auto& f : fields)
        if (f.name == field) return &f;
    return nullptr;
}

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
    std::string name = type.name;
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

const ComponentTypes::Type* ComponentTypes::Find(std::string_view name) {
    auto it = Types().find(name);
    return it == Types().end() ? nullptr : &it->second;
}

Component* ComponentTypes::Attach(const Type& type, GameObject& object, const ComponentFields& fields) {
    if (type.factory) return type.factory(object, fields);
    return object.AttachDormant(type.make(), type.callbacks);
}

void ComponentTypes::Wake(Component& component) {
    if (GameObject* object = component.gameObject()) object->Wake(&component);
}

Component* ComponentTypes::Create(std::string_view name, GameObject& object, const ComponentFields& fields) {
    const Type* type = Find(name);
    if (!type) return nullptr;
    Component* component = Attach(*type, object, fields);
    if (!component || type->factory) return component;
    component->ReadFields(fields);
    Wake(*component);
    return component;
}

}  // namespace engine
