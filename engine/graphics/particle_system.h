// ParticleSystem and ParticleSystemRenderer: what the render layer keeps of a particle effect: whether
// its trail module is on, and the trail material of its renderer. Particles are not simulated here.
//
// A particle system's renderer is drawn like a mesh renderer (its mesh, when it has one, stands for the
// particles) and carries the material its trails are drawn with beside its own materials.
#pragma once

#include <memory>

#include "engine/component.h"
#include "engine/component_fields.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh_renderer.h"

namespace engine {

class ParticleSystem : public Component {
  public:
    struct TrailModule {
        bool enabled = false;
    };
    TrailModule trails;

    // Scene field: trails (whether the trail module is on).
    void ReadFields(const ComponentFields& fields) override {
        if (auto v = fields.GetBool("trails")) trails.enabled = *v;
    }
};

class ParticleSystemRenderer : public MeshRenderer {
  public:
    // Scene fields: those of a MeshRenderer, and trailMaterial (a Material).
    void ReadFields(const ComponentFields& fields) override {
        MeshRenderer::ReadFields(fields);
        if (auto m = fields.GetAsset<Material>("trailMaterial")) SetTrailMaterial(std::move(m));
    }

    // The asset itself: a change reaches every renderer that shares it.
    const std::shared_ptr<Material>& trailMaterial() const { return trailMaterial_; }
    void SetTrailMaterial(std::shared_ptr<Material> material) { trailMaterial_ = std::move(material); }

  private:
    std::shared_ptr<Material> trailMaterial_;
};

}  // namespace engine
