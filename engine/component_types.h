// ComponentTypes: component classes registered by name, so that scenes described as data can attach them.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/component_fields.h"
#include "engine/game_object.h"

namespace engine {

class ComponentTypes {
  public:
    using Factory = std::function<Component*(GameObject&, const ComponentFields&)>;

    // Registers T under a name; a second registration of a name replaces the first.
    template <class T>
    static void Register(std::string name) {
        Add(std::move(name), [](GameObject& object, const ComponentFields& fields) -> Component* {
            return object.AddComponentWithFields<T>(fields);
        });
    }
    static void Add(std::string name, Factory factory);
    static bool Contains(std::string_view name);
    // Attaches a component of the named type, given the fields before its Awake; null when the name is
    // not registered.
    static Component* Create(std::string_view name, GameObject& object, const ComponentFields& fields = {});
};

}  // namespace engine
