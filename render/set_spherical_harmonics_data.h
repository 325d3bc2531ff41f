// SetSphericalHarmonicsData: a component that gives the renderer of its object, on its first frame, the
// hand-set probe lighting it carries instead of the scene's light probes. A later change of the value
// is not applied.
#pragma once

#include "engine/component.h"
#include "engine/graphics/light_probes.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/object.h"

namespace render {

class SetSphericalHarmonicsData : public engine::Component {
  public:
    // Throws std::runtime_error (which the engine logs) when the object has no renderer.
    void Start() override;
    // Scene field: sphericalHarmonics (27 numbers: red's nine coefficients, then green's, then blue's).
    void ReadFields(const engine::ComponentFields& fields) override;

    engine::SphericalHarmonicsL2 sphericalHarmonics;

  private:
    engine::Ref<engine::MeshRenderer> _renderer;
};

}  // namespace render
