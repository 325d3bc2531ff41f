// Walks of the object hierarchy: the components of a type on an object and on its descendants.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/transform.h"

namespace engine {

// The components of type T on the object and its descendants, depth first: an object's own components
// in attach order, then its children's subtrees in sibling order. Objects not active in the hierarchy
// (and so everything below them) are left out unless includeInactive; a disabled component on an active
// object is included.
template <class T>
std::vector<T*> GetComponentsInChildren(const GameObject& root, bool includeInactive = false) {
    std::vector<T*> out;
    std::vector<const GameObject*> stack{&root};
    while (!stack.empty()) {
        const GameObject* object = stack.back();
        stack.pop_back();
        if (!includeInactive && !object->activeInHierarchy()) continue;
        for (Component* c : object->Components())
            if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        const auto& children = object->transform()->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back((*it)->gameObject());
    }
    return out;
}

}  // namespace engine
