/*
 * Binds the two blur features, their settings and the text set to Lua through one registrar, with
 * a table of texts for the script reference beside it. Plain members are bound by member pointer;
 * the settings object, the enqueueing of passes and the event value go through small templates
 * instantiated for both blurs. A script's calls have an order: New, then changes to the settings,
 * then Create, which reads them, then AddRenderPasses with the pass that Create made.
 */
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
    // Asks for shared ownership, not just a pointer, because the object pushed below must be able
    // to hold the feature.
    std::shared_ptr<Feature> feature = binding::ToShared<Feature>(L, 1);
    // Without an owner there is nothing to tie the settings' lifetime to, and the next line would
    // reach through null. luaL_argerror raises the Lua error and does not come back, so the return
    // only satisfies the compiler.
    if (!feature) return luaL_argerror(L, 1, "a feature made by the scripts expected");
    // The aliasing constructor of shared_ptr points at the settings member but shares the
    // feature's reference count. No settings are copied, so what a script writes is what the
    // feature's next Create reads.
    binding::Push(L, std::shared_ptr<decltype(feature->settings)>(feature, &feature->settings));
    return 1;
}

// feature:AddRenderPasses(RenderPipeline.renderer, RenderPipeline.renderingData): a pass enqueued now
// runs in the next camera's frame.
template <class Feature>
int AddRenderPassesOf(lua_State* L) {
    // The arguments are read in stack order. With the colon call, the feature itself is the first,
    // so the renderer is argument 2 and the rendering data argument 3.
    auto [feature, renderer, renderingData] =
        binding::CheckArgs<binding::Self<Feature>, binding::Self<engine::ScriptableRenderer>,
                           binding::Self<engine::RenderingData>>(L);
    feature->AddRenderPasses(*renderer, *renderingData);
    // Zero results: the script gets nothing back from the call.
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
    // The number is not compared with the named events, so one that lies between them, such as
    // 301, is stored and reads back as 301.
    s.renderPassEvent = static_cast<engine::RenderPassEvent>(event);
}

}  // namespace

// Descriptions for the script API reference.
using Doc = binding::LuaApiMemberDoc;
// Each entry holds a class's script name, its text and the texts of its members. The names repeat
// those bound in RegisterFeatureWrappers, so a rename there has to be made here too.
// AddRenderPasses and settings spell out their types because they are bound as raw Lua functions,
// whose C++ signature shows only a lua_State.
const binding::LuaApiClassDoc kFeatureDocs[] = {
    {"StringSet",
     "A set of texts compared exactly (case-sensitive), such as the names of the Kawase blurs that run.",
     {
         {"New", "An empty set."},
         {"Add", "Adds the text; true when it was not held yet."},
         {"Remove", "Removes the text; true when it was held."},
         {"Contains", "Whether the text is held."},
         {"Clear", "Removes every text."},
         {"Count", "How many texts it holds."},
     }},
    {"BokehBlurSettings",
     "The settings of a bokeh blur feature.",
     {
         {"renderPassEvent",
          "When the pass runs: 250 before opaque objects, 300 after them, 500 after transparent ones."},
         {"BlurRadius", "The blur's radius."},
         {"Iteration", "The number of samples."},
         {"RTDownScaling", "What the camera size is divided by for the blur buffer."},
         {"blurMaterial", "The material the blur draws with."},
     }},
    {"BokehBlur",
     "The render feature that blurs the camera colour with a golden-angle bokeh: the colour is copied "
     "into a buffer of the camera size divided by RTDownScaling and drawn back through the blur material. "
     "Its class-wide values, which every Create overwrites from the feature's settings, tune every bokeh "
     "pass.",
     {
         {"New", "A feature with the default settings."},
         {"Create", "Makes its pass and overwrites the class-wide values from its settings."},
         Doc::Method("AddRenderPasses", "(renderer: ScriptableRenderer, renderingData: RenderingData)",
                     "Enqueues its pass (made by Create) into the renderer, to run in the next camera's "
                     "frame; pass RenderPipeline.renderer and RenderPipeline.renderingData."),
         Doc::Property("settings", "BokehBlurSettings",
                       "Its own settings (they keep the feature alive while a script holds them); an "
                       "error for a feature the scripts did not make."),
         {"BlurRadius", "The blur radius every pass uses."},
         {"Iteration", "The number of samples every pass takes."},
         {"RTDownScaling", "What the camera size is divided by; a pass with an unusable value is skipped."},
     }},
    {"KawaseBlurSettings",
     "The settings of a Kawase blur feature.",
     {
         {"renderPassEvent",
          "When the pass runs: 250 before opaque objects, 300 after them, 500 after transparent ones."},
         {"blurPasses", "The number of blur passes (at least 1)."},
         {"downsample", "What the camera size is divided by (at least 1)."},
         {"copyToFramebuffer",
          "Whether the result replaces the camera colour, else it is published as a global texture."},
         {"targetName", "The global texture's name."},
         {"blurName", "The name that must be in KawaseBlur.Enabled for the pass to run."},
         {"blurMaterial", "The material the blur draws with."},
     }},
    {"KawaseBlur",
     "The render feature that blurs the camera colour with the Kawase chain, at the camera size divided "
     "by a whole number; it runs only while its blur name is in Enabled.",
     {
         {"New", "A feature with the default settings."},
         {"Create", "Makes its pass from its settings."},
         Doc::Method("AddRenderPasses", "(renderer: ScriptableRenderer, renderingData: RenderingData)",
                     "Enqueues its pass (made by Create) into the renderer, to run in the next camera's "
                     "frame; pass RenderPipeline.renderer and RenderPipeline.renderingData."),
         Doc::Property("settings", "KawaseBlurSettings",
                       "Its own settings (they keep the feature alive while a script holds them); an "
                       "error for a feature the scripts did not make."),
         {"Enabled", "The set of blur names that run, empty at start; it may be replaced, never by nil."},
     }},
};

// Each class is bound between its own BeginClass and EndClass, and the set and the settings
// classes come before the features whose members hand them out.
void RegisterFeatureWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.Docs(kFeatureDocs);
    r.BeginClass<StringSet>("StringSet");
    r.Constructor<StringSet>("New");
    r.Method<&StringSet::Add>("Add");
    r.Method<&StringSet::Remove>("Remove");
    r.Method<&StringSet::Contains>("Contains");
    r.Method<&StringSet::Clear>("Clear");
    // A property and not a method, so a script reads Count without calling it.
    r.Property<&StringSet::Count>("Count");
    r.EndClass();

    // No constructor is bound here: a script reaches this object through the settings of a
    // BokehBlur.
    r.BeginClass<BokehSettings>("BokehBlurSettings");
    // The getter and setter pair stands in for the field, so that scripts deal in a number and not
    // in the C++ enum.
    r.Property<&EventOf<BokehSettings>, &SetEventOf<BokehSettings>>("renderPassEvent");
    // Writing this changes the one feature's settings; the class-wide value of the same name
    // follows when that feature's Create runs.
    r.Property<&BokehSettings::BlurRadius>("BlurRadius");
    r.Property<&BokehSettings::Iteration>("Iteration");
    r.Property<&BokehSettings::RTDownScaling>("RTDownScaling");
    r.Property<&BokehSettings::blurMaterial>("blurMaterial");
    r.EndClass();

    r.BeginClass<BokehBlur>("BokehBlur");
    r.Constructor<BokehBlur>("New");
    r.Method<&BokehBlur::Create>("Create");
    // Registered raw because the function takes its own arguments off the Lua stack.
    r.RegFunction("AddRenderPasses", &AddRenderPassesOf<BokehBlur>);
    // The null is the setter's place: a script can change the fields of the settings but not put
    // another object there.
    r.RegVar("settings", &SettingsOf<BokehBlur>, nullptr);
    // Shared by all bokeh features, so the last Create wins: if one feature is created with a
    // radius of 2 and then another with 5, both draw with 5. A value that a script sets here must
    // come after Create, or it is overwritten.
    r.StaticProperty<&BokehBlur::BlurRadius>("BlurRadius");
    r.StaticProperty<&BokehBlur::Iteration>("Iteration");
    r.StaticProperty<&BokehBlur::RTDownScaling>("RTDownScaling");
    r.EndClass();

    r.BeginClass<KawaseSettings>("KawaseBlurSettings");
    r.Property<&EventOf<KawaseSettings>, &SetEventOf<KawaseSettings>>("renderPassEvent");
    r.Property<&KawaseSettings::blurPasses>("blurPasses");
    r.Property<&KawaseSettings::downsample>("downsample");
    r.Property<&KawaseSettings::copyToFramebuffer>("copyToFramebuffer");
    // Matters when copyToFramebuffer is false, since the result is then published under this name.
    r.Property<&KawaseSettings::targetName>("targetName");
    r.Property<&KawaseSettings::blurName>("blurName");
    r.Property<&KawaseSettings::blurMaterial>("blurMaterial");
    r.EndClass();

    r.BeginClass<KawaseBlur>("KawaseBlur");
    r.Constructor<KawaseBlur>("New");
    r.Method<&KawaseBlur::Create>("Create");
    r.RegFunction("AddRenderPasses", &AddRenderPassesOf<KawaseBlur>);
    r.RegVar("settings", &SettingsOf<KawaseBlur>, nullptr);
    // Reading gives the set itself as a StringSet, so a script can switch a blur on with Add and
    // off with Remove. The text must equal the feature's blurName exactly: "Menu" does not start a
    // blur named "menu". Assigning a whole new set goes through SetEnabled.
    r.StaticProperty<&KawaseBlur::GetEnabled, &KawaseBlur::SetEnabled>("Enabled");
    r.EndClass();
}

}  // namespace render
