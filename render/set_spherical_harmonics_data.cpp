/*
 * Loads fixed probe coefficients in ReadFields and pushes them to the renderer once in Start, so
 * the fields must be read before Start.
 */
#include "render/set_spherical_harmonics_data.h"

#include <algorithm>
#include <stdexcept>

#include "engine/component_fields.h"
#include "engine/game_object.h"
#include "render/light_probe_utility.h"

namespace render {

void SetSphericalHarmonicsData::Start() {
    _renderer = GetComponent<engine::MeshRenderer>();
    if (!_renderer)
        throw std::runtime_error("SetSphericalHarmonicsData needs a renderer on " + gameObject()->name());
    // Makes the renderer take its probe lighting from the property block filled next.
    _renderer->lightProbeUsage = engine::LightProbeUsage::CustomProvided;
    LightProbeUtility::SetSHCoefficients(sphericalHarmonics, *_renderer);
}

void SetSphericalHarmonicsData::ReadFields(const engine::ComponentFields& fields) {
    const auto values = fields.GetNumbers("sphericalHarmonics");
    // A missing field or a wrong count leaves the present coefficients untouched.
    if (values && values->size() == sphericalHarmonics.values.size())
        std::copy(values->begin(), values->end(), sphericalHarmonics.values.begin());
}

}  // namespace render
