#include "render/set_spherical_harmonics_data.h"

#include <stdexcept>

#include "engine/game_object.h"
#include "render/light_probe_utility.h"

namespace render {

void SetSphericalHarmonicsData::Start() {
    _renderer = GetComponent<engine::MeshRenderer>();
    if (!_renderer)
        throw std::runtime_error("SetSphericalHarmonicsData needs a renderer on " + gameObject()->name());
    _renderer->lightProbeUsage = engine::LightProbeUsage::CustomProvided;
    LightProbeUtility::SetSHCoefficients(sphericalHarmonics, *_renderer);
}

}  // namespace render
