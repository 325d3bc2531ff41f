// Scene descriptions: the JSON form of a scene that bundles carry, read into a SceneDefinition and
// written back.
//
//   {"objects": [{"name": "Root", "active": true, "layer": 0,
//                 "position": [0, 0, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1],
//                 "components": ["Marker", {"type": "Follow", "fields": {"offset": [0, 1], "speed": 2}}]},
//                {"name": "Child", "parent": 0}]}
//
// Every key but "name" may be left out: an object is then an active root on layer 0 at the identity
// pose, the form older bundles use. "parent" is the index of an earlier object of the list; the pose is
// relative to the parent; "rotation" is a quaternion (x, y, z, w). A component is its type name, or an
// object with the type and its fields (numbers, flags, texts, lists of numbers and lists of texts).
#pragma once

#include <string>
#include <string_view>

#include "engine/scene_manager.h"

namespace engine {

// Throws std::runtime_error, naming the object at fault, for a description that is not well formed.
SceneDefinition ParseSceneDescription(std::string name, std::string_view json);
std::string WriteSceneDescription(const SceneDefinition& definition);

}  // namespace engine
