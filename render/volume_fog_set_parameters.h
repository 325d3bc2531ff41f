// VolumeFogSetParameters: a component that tells its fog material, every frame, the axis-aligned box
// its object occupies: "_boundsMin" and "_boundsMax", from the object's world position and its local
// scale (rotation ignored). The material is the shared asset, so every object using it sees the values.
#pragma once

#include <memory>

#include "engine/component.h"
#include "engine/graphics/material.h"

namespace render {

class VolumeFogSetParameters : public engine::Component {
  public:
    // Throws std::runtime_error (which the engine logs) without a mesh renderer that has a material;
    // the component then writes nothing.
    void Start() override;
    void Update() override;

  private:
    std::shared_ptr<engine::Material> _fogMaterial;
};

}  // namespace render
