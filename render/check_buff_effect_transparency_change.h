// CheckBuffEffectTransparencyChange: a component that fades a buff's visual effect in and out. On its
// first frame it records every renderer of the effect (its root object and the active objects below)
// whose material uses one of the supported particle shaders, with the alpha of that material's colour
// at start; afterwards, on each frame where opacity changed, it sets each recorded material's alpha to
// the start alpha times opacity. For a renderer whose particle system draws trails, the start alpha is
// read from its own material and the fade goes to its trail material.
//
// A renderer without a material, or whose faded material is missing or uses another shader, is left
// out with one log line naming its object's path.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/component_fields.h"
#include "engine/game_object.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/object.h"

namespace render {

class CheckBuffEffectTransparencyChange : public engine::Component {
  public:
    // The supported shaders, in the order they are registered.
    static const std::vector<std::string>& SupportedShaderNames();

    void Start() override;
    void Update() override;
    // Scene fields: opacity, effect (an object).
    void ReadFields(const engine::ComponentFields& fields) override;

    // The fade factor; nothing here changes it.
    float opacity = 1;
    // The root object of the effect; none: the component does nothing.
    engine::Ref<engine::GameObject> effect;

  private:
    struct RendererInfo {
        engine::Ref<engine::MeshRenderer> renderer;
        float originalOpacity = 1;
        std::shared_ptr<engine::Material> material;
        bool missingLogged = false;
    };
    // The colour property the material's shader fades, or none for a shader that is not supported.
    std::optional<std::string> ColorPropertyOf(const engine::Material& material) const;

    // Per supported shader name, its settings ("colorPropertyName").
    std::map<std::string, std::map<std::string, std::string>> validShaderInfo;
    // In the order the renderers were recorded.
    std::vector<RendererInfo> validRendererInfo;
    bool inited = false;
    float oldOpacity = 1;
};

}  // namespace render
