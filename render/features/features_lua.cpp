#include "render/features/features_lua.h"

#include <cstdint>
#include <memory>

#include "binding/lua_bind.h"
#include "binding/lua_registrar.h"
#include "engine/graphics/scriptable_renderer.h"
#include "render/features/bokeh_blur.h"
#include "render/features/kawase_blur.h"
#include "render/features/string_set.h"

namespace render {
namespace {

using BokehSettings = BokehBlur::BokehBlurSettings;
using KawaseSettings = KawaseBlur::KawaseBlurSettings;

// feature.settings: the feature's own settings object, which keeps the feature alive while a script
// holds it.
template <class Feature>
int SettingsOf(lua_State* L) {
    binding::CheckSelf<Feature>(L);
    std::shared_ptr<Feature> feature = binding::ToShared<Feature>(L, 1);
    if (!feature) return luaL_argerror(L, 1, "a feature made by the scripts expected");
    binding::Push(L, std::shared_ptr<decltype(feature->settings)>(feature, &feature->settings));
    return 1;
}

// feature:AddRenderPasses(RenderPipeline.renderer, RenderPipeline.renderingData): a pass enqueued now
// runs in the next camera's frame.
template <class Feature>
int AddRenderPassesOf(lua_State* L) {
    auto [feature, renderer, renderingData] =
        binding::CheckArgs<binding::Self<Feature>, binding::Self<engine::ScriptableRenderer>,
                           binding::Self<engine::RenderingData>>(L);
    feature->AddRenderPasses(*renderer, *renderingData);
    return 0;
}

// settings.renderPassEvent as its event value (250 before opaque objects, 300 after, 500 after
// transparent ones).
template <class Settings>
std::int32_t EventOf(const Settings& s) {
    return static_cast<std::int32_t>(s.renderPassEvent);
}
template <class Settings>
void SetEventOf(Settings& s, std::int32_t event) {
    s.renderPassEvent = static_cast<engine::RenderPassEvent>(event);
}

}  // namespace

void RegisterFeatureWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.BeginClass<StringSet>("StringSet");
    r.Constructor<StringSet>("New");
    r.Method<&StringSet::Add>("Add");
    r.Method<&StringSet::Remove>("Remove");
    r.Method<&StringSet::Contains>("Contains");
    r.Method<&StringSet::Clear>("Clear");
    r.Property<&StringSet::Count>("Count");
    r.EndClass();

    r.BeginClass<BokehSettings>("BokehBlurSettings");
    r.Property<&EventOf<BokehSettings>, &SetEventOf<BokehSettings>>("renderPassEvent");
    r.Property<&BokehSettings::BlurRadius>("BlurRadius");
    r.Property<&BokehSettings::Iteration>("Iteration");
    r.Property<&BokehSettings::RTDownScaling>("RTDownScaling");
    r.Property<&BokehSettings::blurMaterial>("blurMaterial");
    r.EndClass();

    r.BeginClass<BokehBlur>("BokehBlur");
    r.Constructor<BokehBlur>("New");
    r.Method<&BokehBlur::Create>("Create");
    r.RegFunction("AddRenderPasses", &AddRenderPassesOf<BokehBlur>);
    r.RegVar("settings", &SettingsOf<BokehBlur>, nullptr);
    r.StaticProperty<&BokehBlur::BlurRadius>("BlurRadius");
    r.StaticProperty<&BokehBlur::Iteration>("Iteration");
    r.StaticProperty<&BokehBlur::RTDownScaling>("RTDownScaling");
    r.EndClass();

    r.BeginClass<KawaseSettings>("KawaseBlurSettings");
    r.Property<&EventOf<KawaseSettings>, &SetEventOf<KawaseSettings>>("renderPassEvent");
    r.Property<&KawaseSettings::blurPasses>("blurPasses");
    r.Property<&KawaseSettings::downsample>("downsample");
    r.Property<&KawaseSettings::copyToFramebuffer>("copyToFramebuffer");
    r.Property<&KawaseSettings::targetName>("targetName");
    r.Property<&KawaseSettings::blurName>("blurName");
    r.Property<&KawaseSettings::blurMaterial>("blurMaterial");
    r.EndClass();

    r.BeginClass<KawaseBlur>("KawaseBlur");
    r.Constructor<KawaseBlur>("New");
    r.Method<&KawaseBlur::Create>("Create");
    r.RegFunction("AddRenderPasses", &AddRenderPassesOf<KawaseBlur>);
    r.RegVar("settings", &SettingsOf<KawaseBlur>, nullptr);
    r.StaticProperty<&KawaseBlur::GetEnabled, &KawaseBlur::SetEnabled>("Enabled");
    r.EndClass();
}

}  // namespace render
