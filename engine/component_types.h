// ComponentTypes: component classes registered by name, so that scenes described as data can attach
// them, each with the fields a description may give it declared beside it, so that a scene can be
// checked whole before anything of it is made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/asset_bundle.h"
#include "engine/component_fields.h"
#include "engine/game_object.h"
#include "engine/transform.h"

namespace engine {

// One field a component type reads from a scene description, and the values it takes. Fields a type
// does not declare are handed over as written and may be ignored; a declared field with a value of
// another kind, out of its range or over its length refuses the scene.
struct FieldDeclaration {
    enum class Kind {
        Flag,          // true or false
        Number,        // a number that is finite as a 32-bit float
        Whole,         // a whole number from min to max
        Text,          // a text
        Texts,         // a list of at most maxCount texts
        Numbers,       // exactly `size` numbers (a vector, colour, rectangle, table)
        NumberGroups,  // groups of `size` numbers, at most maxCount groups
        Asset,         // {"asset": ...} of assetType
        Assets,        // {"assets": [...]} of assetType, at most maxCount
        Object,        // {"object": ...}: the object, or its component of the target class
        Objects,       // {"objects": [...]}, at most maxCount
    };
    static constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

    std::string name;
    Kind kind = Kind::Flag;
    double min = 0;
    double max = 0;
    std::size_t size = 0;
    std::size_t maxCount = kUnlimited;
    AssetType assetType = AssetType::Object;
    // Object and Objects: the class the field takes; GameObject for the object itself.
    std::type_index target = typeid(GameObject);
    std::string targetName = "GameObject";
    // What of the named object the field takes; null when the object has none.
    Ref<engine::Object> (*pick)(GameObject&) = nullptr;
    // Object: a plain text is also taken as the object's path (the form older scenes wrote); when it
    // names nothing suitable the field is left unset with a warning instead of refusing the scene.
    bool acceptsPath = false;

    bool IsReference() const { return kind >= Kind::Asset; }
    // What the field takes, for help texts: "a whole number from 1 to 4", "an asset of type Mesh".
    std::string Describe() const;
};

// Declarations for ComponentTypes::Register.
namespace field {
FieldDeclaration Flag(std::string name);
FieldDeclaration Number(std::string name);
FieldDeclaration Whole(std::string name, double min, double max);
FieldDeclaration Text(std::string name);
FieldDeclaration Texts(std::string name, std::size_t maxCount = FieldDeclaration::kUnlimited);
FieldDeclaration Numbers(std::string name, std::size_t size);
FieldDeclaration NumberGroups(std::string name, std::size_t size,
                              std::size_t maxGroups = FieldDeclaration::kUnlimited);
FieldDeclaration Asset(std::string name, AssetType type);
FieldDeclaration Assets(std::string name, AssetType type,
                        std::size_t maxCount = FieldDeclaration::kUnlimited);

// T is GameObject, Transform (every object has one) or a component class.
template <class T>
FieldDeclaration Object(std::string name, std::string targetName) {
    FieldDeclaration d;
    d.name = std::move(name);
    d.kind = FieldDeclaration::Kind::Object;
    d.target = typeid(T);
    d.targetName = std::move(targetName);
    d.pick = [](GameObject& object) -> Ref<engine::Object> {
        if constexpr (std::is_same_v<T, GameObject>)
            return Ref<engine::Object>(&object);
        else if constexpr (std::is_base_of_v<Transform, T>)
            return Ref<engine::Object>(dynamic_cast<T*>(object.transform()));
        else
            return Ref<engine::Object>(object.GetComponent<T>());
    };
    return d;
}
template <class T>
FieldDeclaration Objects(std::string name, std::string targetName,
                         std::size_t maxCount = FieldDeclaration::kUnlimited) {
    FieldDeclaration d = Object<T>(std::move(name), std::move(targetName));
    d.kind = FieldDeclaration::Kind::Objects;
    d.maxCount = maxCount;
    return d;
}
// An Object field that also takes the older plain-text path.
FieldDeclaration OrPath(FieldDeclaration object);
}  // namespace field

class ComponentTypes {
  public:
    // Makes and attaches a component itself, with the fields as written, waking it at once.
    using Factory = std::function<Component*(GameObject&, const ComponentFields&)>;

    struct Type {
        std::string name;
        // A registered class: a new instance and the frame callbacks its class overrides.
        std::unique_ptr<Component> (*make)() = nullptr;
        unsigned callbacks = 0;
        // A type made by its own factory instead.
        Factory factory;
        // The classes a reference to a component of this type may take it for.
        std::vector<std::type_index> classes;
        std::vector<FieldDeclaration> fields;

        const FieldDeclaration* Field(std::string_view field) const;
        bool Is(std::type_index target) const;
    };

    // Registers T under a name, with the fields it reads; Also are base classes of T that references
    // may take it for (a ParticleSystemRenderer is a MeshRenderer). A second registration of a name
    // replaces the first.
    template <class T, class... Also>
    static void Register(std::string name, std::vector<FieldDeclaration> fields = {}) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
        static_assert((std::is_base_of_v<Also, T> && ...), "Also names base classes of T");
        Type type;
        type.name = std::move(name);
        type.make = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
        type.callbacks = detail::CallbacksOf<T>();
        type.classes = {typeid(T), typeid(Also)...};
        type.fields = std::move(fields);
        Add(std::move(type));
    }
    // A type made by its own factory; classes as for Register.
    static void Add(std::string name, Factory factory, std::vector<std::type_index> classes = {});
    static void Add(Type type);
    static bool Contains(std::string_view name);
    // Null for a name that is not registered.
    static const Type* Find(std::string_view name);
    // Every registered type, by name.
    static std::vector<const Type*> All();
    // Attaches a component of the named type, given the fields before its Awake; null when the name is
    // not registered.
    static Component* Create(std::string_view name, GameObject& object, const ComponentFields& fields = {});

    // The steps of Create, for a loader that attaches every component of a scene before any of them
    // wakes. Attach makes the component without running its Awake (a factory type is made, with its
    // fields as written, and woken at once); Wake runs Awake and OnEnable of a component that has not
    // woken yet and does nothing for one that has.
    static Component* Attach(const Type& type, GameObject& object, const ComponentFields& fields);
    static void Wake(Component& component);
};

}  // namespace engine
