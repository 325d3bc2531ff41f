/*
 * Fades the particle materials under one root object by rewriting the alpha of their shader
 * colour. Start fills the table of supported shaders and records an entry for each renderer it can
 * fade; Update walks those entries when opacity differs from the value last applied. Both find the
 * colour property through ColorPropertyOf, which finds nothing until Start has filled the table.
 */
#include "render/check_buff_effect_transparency_change.h"

#include "engine/graphics/particle_system.h"
#include "engine/hierarchy.h"
#include "engine/log.h"
#include "engine/transform.h"

namespace render {
namespace {

constexpr const char* kColorPropertyName = "colorPropertyName";

void LogSkipped(const engine::MeshRenderer& renderer, const std::string& why) {
    engine::Debug::Log("CheckBuffEffectTransparencyChange: " + renderer.transform()->path() +
                       " is not faded: " + why);
}

}  // namespace

void CheckBuffEffectTransparencyChange::ReadFields(const engine::ComponentFields& fields) {
    // A field that yields no value leaves its member at the default.
    if (auto v = fields.GetFloat("opacity")) opacity = *v;
    if (auto v = fields.GetObject<engine::GameObject>("effect")) effect = v;
}

const std::vector<std::string>& CheckBuffEffectTransparencyChange::SupportedShaderNames() {
    static const std::vector<std::string> names{
        "Legacy Shaders/Particles/Alpha Blended",
        "Legacy Shaders/Particles/Additive",
        "VQ5/Legacy Shaders/Particles/Alpha Blended",
        "VQ5/Legacy Shaders/Particles/Additive",
    };
    return names;
}

std::optional<std::string> CheckBuffEffectTransparencyChange::ColorPropertyOf(
    const engine::Material& material) const {
    // The shader name must match a table key in full, prefix included.
    auto shader = validShaderInfo.find(material.shader()->name());
    if (shader == validShaderInfo.end()) return std::nullopt;
    auto property = shader->second.find(kColorPropertyName);
    if (property == shader->second.end()) return std::nullopt;
    return property->second;
}

void CheckBuffEffectTransparencyChange::Start() {
    engine::GameObject* root = effect.get();
    // Returning here leaves inited false, so an effect assigned later is not faded unless Start
    // runs again.
    if (!root) return;
    for (const std::string& name : SupportedShaderNames())
        validShaderInfo[name] = {{kColorPropertyName, "_TintColor"}};

    for (engine::MeshRenderer* renderer : engine::GetComponentsInChildren<engine::MeshRenderer>(*root)) {
        // The renderer's own copy, so the fade reaches no other renderer that shares the asset.
        std::shared_ptr<engine::Material> material = renderer->material();
        if (!material) {
            LogSkipped(*renderer, "it has no material");
            continue;
        }
        const auto colorProperty = ColorPropertyOf(*material);
        if (!colorProperty) {
            LogSkipped(*renderer, "its shader " + material->shader()->name() + " is not supported");
            continue;
        }
        RendererInfo info;
        info.renderer = renderer;
        info.originalOpacity = material->GetColor(*colorProperty).a;
        info.material = material;
        auto* particles = renderer->GetComponent<engine::ParticleSystem>();
        auto* particleRenderer = dynamic_cast<engine::ParticleSystemRenderer*>(renderer);
        // Only a particle renderer has a trail material, hence the cast; the start alpha was read
        // above, before info.material is switched.
        if (particles && particles->trails.enabled && particleRenderer) {
            info.material = particleRenderer->trailMaterial();
            if (!info.material) {
                LogSkipped(*renderer, "its trails have no material");
                continue;
            }
            if (!ColorPropertyOf(*info.material)) {
                LogSkipped(*renderer,
                           "its trail shader " + info.material->shader()->name() + " is not supported");
                continue;
            }
        }
        // Entries get here only with a material whose shader is supported, so Update can
        // dereference info.material without a null check.
        validRendererInfo.push_back(std::move(info));
    }
    inited = true;
    // The opacity at start counts as applied: Update writes nothing until it moves away from this
    // value.
    oldOpacity = opacity;
}

void CheckBuffEffectTransparencyChange::Update() {
    if (!effect || !inited) return;
    if (opacity == oldOpacity) return;
    oldOpacity = opacity;
    for (RendererInfo& info : validRendererInfo) {
        // The material's shader may have been changed since it was recorded.
        const auto colorProperty = ColorPropertyOf(*info.material);
        if (!colorProperty) {
            // The entry stays in the list, so fading resumes at a later opacity change if the
            // shader is supported again. The renderer may be gone by now, and only its path is
            // needed for the log.
            if (!info.missingLogged && info.renderer)
                LogSkipped(*info.renderer,
                           "its shader " + info.material->shader()->name() + " is not supported");
            info.missingLogged = true;
            continue;
        }
        engine::Color c = info.material->GetColor(*colorProperty);
        // Scales the recorded alpha, not the current one, so changes do not compound: a start
        // alpha of 0.5 at opacity 0.4 gives 0.2, and opacity 1 brings back 0.5.
        c.a = info.originalOpacity * opacity;
        info.material->SetColor(*colorProperty, c);
    }
}

}  // namespace render
