// Scene descriptions: the JSON form of a scene that bundles carry, read into a SceneDefinition and
// written back. This is where the format is described.
//
//   {"objects": [{"name": "Lamp", "active": true, "layer": 8,
//                 "position": [0, 0, 0], "rotation": [0, 0, 0, 1], "scale": [3, 1, 3],
//                 "components": ["Marker",
//                                {"type": "MeshRenderer",
//                                 "fields": {"mesh": {"asset": "LampMesh"},
//                                            "materials": {"assets": ["render/shaders:Lamp"]},
//                                            "renderingLayerMask": 1}}]},
//                {"name": "Bulb", "parent": 0,
//                 "components": [{"type": "HideOutsideView",
//                                 "fields": {"worldCamera": {"object": "Main Camera"},
//                                            "marginRate": [0.1, 0.2]}}]},
//                {"name": "Main Camera", "components": ["Camera"]}]}
//
// Objects. Every key but "name" may be left out: an object is then an active root on layer 0 at the
// identity pose, the form older bundles use. "parent" is the index of an earlier object of the list;
// the pose is relative to the parent; "rotation" is a quaternion (x, y, z, w).
//
// Components. A component is its registered type name, or an object with the "type" and its "fields".
// A field is one of:
//   a flag             true or false
//   a number           a finite number; fields that take whole numbers say their range
//   a text             "..."
//   a list of numbers  [1, 2, 3]: a vector (2, 3 or 4 numbers), a colour (r, g, b, a), a rectangle
//                      (x, y, width, height), a table; a list of 4x4 matrices is 16 numbers per matrix,
//                      column by column as a material's matrices (m00 m10 m20 m30 m01 ... m33)
//   a list of texts    ["a", "b"]
//   an asset           {"asset": "CubeMesh"}: an asset of the scene's own bundle; or
//                      {"asset": "render/shaders:Vandrel/Unlit"}: bundle, colon, asset name (split at
//                      the first colon), an asset of one of the scene bundle's manifest dependencies; the
//                      bundle is named as bundles are, its ".orvex3d" optional
//   a list of assets   {"assets": ["Red", "Blue"]}, each named as above
//   an object          {"object": "Root/Child/Leaf"}: the names from a root of the same scene down,
//                      joined by "/"; where the field takes a component (a Camera, a Transform, a
//                      MeshRenderer), the one of that class on the named object
//   a list of objects  {"objects": ["Root/A", "Root/B"]}
// Each registered component type declares the fields it reads (ComponentTypes), with their kind, range
// and longest list; fields it does not declare are handed over as written. A few object fields also take
// the older plain-text path ("uiCamera": "init/ScreenCanvas2D/Camera"), which leaves the field unset,
// with a warning, when it names nothing suitable.
//
// A load checks the scene whole before it makes anything (SceneReferences): a declared field of another
// kind or out of range, a list over its length, an asset that is missing or of another type, a bundle
// that is not a manifest dependency of the scene's bundle or not loaded, a path that names no object or
// two, an object without the component the field takes: the scene is refused with one error naming the
// bundle, the scene, the object's path, the field and the bad name, and nothing of it is made. An unknown
// component type is left out with an error, as before. References are resolved after every object and
// component of the scene exists and before any Awake, so the order in the file does not matter.
#pragma once

#include <string>
#include <string_view>

#include "engine/scene_manager.h"

namespace engine {

// Throws std::runtime_error, naming the object at fault, for a description that is not well formed.
SceneDefinition ParseSceneDescription(std::string name, std::string_view json);
std::string WriteSceneDescription(const SceneDefinition& definition);

}  // namespace engine
