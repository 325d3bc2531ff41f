#include "engine/graphics/material.h"

#include <stdexcept>

namespace engine {

Material::Material(std::shared_ptr<Shader> shader, std::string name)
    : Asset(std::move(name), AssetType::Material), shader_(std::move(shader)), instanceId_(NextGraphicsInstanceId()) {
    if (!shader_) throw std::invalid_argument("a material needs a shader");
}

Material::Material(const Material& source)
    : Asset(source.name() + " (Instance)", AssetType::Material),
      PropertyAccess<Material>(),
      shader_(source.shader_),
      properties_(source.properties_),
      renderQueue_(source.renderQueue_),
      enableInstancing_(source.enableInstancing_),
      instanceId_(NextGraphicsInstanceId()) {}

void Material::SetShader(std::shared_ptr<Shader> shader) {
    if (!shader) throw std::invalid_argument("a material needs a shader");
    shader_ = std::move(shader);
}

std::string Material::GetPassName(int pass) const {
    if (pass < 0 || pass >= passCount()) return {};
    return shader_->pass(pass).name;
}

}  // namespace engine
