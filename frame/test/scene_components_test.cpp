// Every content component loaded from a bundle's scene description, against the same objects set up in
// code: the frame record and the components' state after two frames are the same.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/asset_bundle.h"
#include "engine/bundle_writer.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/particle_system.h"
#include "engine/graphics/render_pipeline.h"
#include "engine/graphics/renderer_data.h"
#include "engine/graphics/shader.h"
#include "engine/link_text.h"
#include "engine/rect_transform.h"
#include "engine/scene_manager.h"
#include "engine/screen.h"
#include "engine/test/engine_fixture.h"
#include "engine/transform.h"
#include "frame/component_registry.h"
#include "platform/tmp_hyperlinks.h"
#include "render/check_buff_effect_transparency_change.h"
#include "render/set_spherical_harmonics_data.h"
#include "render/systems/gpu_skinning.h"
#include "render/systems/hide_outside_view.h"
#include "render/systems/ui_follow_3d_go.h"
#include "render/volume_fog_set_parameters.h"

namespace {

using namespace engine;

std::vector<std::uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

constexpr const char* kParticleShader = "Legacy Shaders/Particles/Alpha Blended";

// The assets every row's bundle carries, in front of the row's scene.
std::vector<BundleAssetSource> KitAssets() {
    // The prefix ends right after "colors": with the object still open, so each use adds the
    // colour table and the last brace. For Fx the whole text reads {"shader": "Legacy
    // Shaders/Particles/Alpha Blended", "colors": {"_TintColor": [1, 1, 1, 0.8]}}.
    const std::string particles = std::string(R"({"shader": ")") + kParticleShader + R"(", "colors": )";
    return {
        {"Unlit", AssetType::Shader, Bytes(R"({"passes": [{"name": "Main"}]})")},
        {kParticleShader, AssetType::Shader, Bytes(R"({"renderQueue": 3000, "passes": [{"name": "Main"}]})")},
        {"Quad", AssetType::Mesh,
         Bytes(
             R"({"vertices": [-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0], "subMeshes": [[0, 1, 2], [0, 2, 3]]})")},
        {"Red", AssetType::Material, Bytes(R"({"shader": "Unlit", "colors": {"_Color": [1, 0, 0, 1]}})")},
        {"Blue", AssetType::Material, Bytes(R"({"shader": "Unlit", "colors": {"_Color": [0, 0, 1, 1]}})")},
        {"Fog", AssetType::Material, Bytes(R"({"shader": "Unlit"})")},
        {"Fx", AssetType::Material, Bytes(particles + R"({"_TintColor": [1, 1, 1, 0.8]}})")},
        {"Trail", AssetType::Material, Bytes(particles + R"({"_TintColor": [1, 1, 1, 0.6]}})")},
        {"Lights", AssetType::RendererData,
         Bytes(R"({"features": [{"type": "VandrelLightRender", "name": "Light map",
                                  "settings": {"lightingLayer": 256}}]})")},
    };
}

// The row's bundle, opened as a game's would be; its assets for the code's side.
struct Kit {
    // Keeps the bundle open for as long as the kit lives, which in Run is until both frames are
    // done and the result is built.
    std::shared_ptr<AssetBundle> bundle;
    template <class T>
    std::shared_ptr<T> Get(const char* name) const {
        return std::dynamic_pointer_cast<T>(bundle->LoadAsset(name));
    }
};

// The position is local to the parent, like the "position" of a scene object: Knee at (0, -0.5, 0)
// under Hip at (0, 1, 0) stands at height 0.5.
GameObject* Make(const char* name, Transform* parent = nullptr, Vector3 position = {}) {
    GameObject* o = GameObject::Create(name);
    if (parent) o->transform()->SetParent(parent, false);
    o->transform()->SetLocalPosition(position);
    return o;
}

MeshRenderer* Renderer(GameObject* o, const Kit& kit, std::vector<const char*> materials) {
    auto* r = o->AddComponent<MeshRenderer>();
    r->SetMesh(kit.Get<Mesh>("Quad"));
    std::vector<std::shared_ptr<Material>> list;
    for (const char* m : materials) list.push_back(kit.Get<Material>(m));
    r->SetSharedMaterials(list);
    return r;
}

// Turns a reference into a path, since the objects of the two runs are different ones and their
// addresses cannot be compared. A null reference fails both casts and gives "none".
std::string Name(const Object* o) {
    if (auto* c = dynamic_cast<const Component*>(o)) return c->transform()->path();
    if (auto* g = dynamic_cast<const GameObject*>(o)) return g->transform()->path();
    return "none";
}

template <class T>
T* Find(const char* path) {
    GameObject* o = GameObject::Find(path);
    return o ? o->GetComponent<T>() : nullptr;
}

// One comparison: the same objects written as scene JSON and as code, and what to look at
// afterwards. The rows are filled by position, so the order of the fields matters; between may be
// left out.
struct Row {
    const char* name;
    // "parent" holds an index into this list, counted from 0, so Label with parent 2 hangs under
    // the third object, Canvas. References inside "fields" use a name or a path instead, such as
    // "Body/Hip/Knee".
    const char* objects;                      // the scene description's list of objects
    std::function<void(const Kit&)> code;     // the same objects set up in code
    std::function<std::string()> state;       // what the components hold that the frame record does not show
    const char* expect;                       // a piece of the result, so that two empty results do not pass
    std::function<void()> between = nullptr;  // after the first frame, on both sides
};

// Runs a row once from its scene and once from code, and hands each result back as text. Both runs
// start from the same cleared state, so a difference in the text comes from the way the objects
// were made.
class SceneComponentsTest : public enginetest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Registered before the first scene loads, because a scene names its components by type,
        // such as "GpuSkinning".
        frame::RegisterSceneComponentTypes();
        SceneManager::SetBundleResolver(nullptr);
        // A fixed size, because the cameras' views depend on it: a rect 0.5 wide covers 320 of the
        // 640 pixels.
        Screen::SetResolution(640, 360);
    }
    void TearDown() override {
        Reset();
        Screen::Reset();
        EngineTest::TearDown();
    }
    // Static state would otherwise carry over from the scene run to the code run and make the two
    // differ, or hide a difference. The player goes first, before the pipeline and the systems'
    // class state are cleared.
    void Reset() {
        player.reset();
        RenderPipeline::Reset();
        Shader::ResetGlobals();
        render::HideOutsideViewSystem::ResetClassState();
        render::UIFollow3DGoSystem::ResetClassState();
    }
    // Two frames of the row, loaded from its bundle's scene or set up in code.
    std::string Run(const Row& row, bool fromScene) {
        Reset();
        player = std::make_unique<Player>(clock);
        // The row's scene goes behind the kit's assets in the same bundle. The code run builds
        // this bundle too, so both sides draw on the same meshes and materials.
        auto assets = KitAssets();
        assets.push_back(
            {"Row", AssetType::Scene, Bytes(std::string(R"({"objects": )") + row.objects + "}")});
        // Declared before kit and so destroyed after it: the memory stays valid for as long as kit
        // holds the bundle loaded from it.
        const auto bytes = BuildBundle(assets, {"Row"});
        const Kit kit{AssetBundle::LoadFromMemory(bytes.data(), bytes.size(), "kit")};
        // Holds none of the expected pieces, so a bundle that does not open fails the row instead
        // of giving two equal results.
        if (!kit.bundle) return "no bundle";
        if (fromScene)
            SceneManager::LoadScene("Row", LoadSceneMode::Additive);
        else
            row.code(kit);
        // The first frame lets the components start. between then changes a value on both sides,
        // as the particles row does with opacity from 1 to 0.5, and the second frame has to show
        // it.
        Frame();
        if (row.between) row.between();
        Frame();
        return RenderPipeline::lastFrame().ToText() + "state: " + (row.state ? row.state() : "");
    }
};

TEST_F(SceneComponentsTest, EachComponentFromASceneMatchesTheSameObjectsMadeInCode) {
    // Builds the 27 coefficients 0.01, 0.02 and so on up to 0.27 as a JSON list. to_string writes
    // six decimals, as in 0.010000, which is enough for these values.
    const std::string sh = [] {
        std::string list;
        for (int i = 0; i < 27; ++i) list += (i ? ", " : "") + std::to_string(0.01 * (i + 1));
        return "[" + list + "]";
    }();
    // A string object, since the coefficient list is spliced in. It must outlive rows, which keep
    // only the pointer from lit.c_str().
    const std::string lit = R"([{"name": "Eye", "position": [0, 0, -6], "components": ["Camera"]},
        {"name": "Lit", "components": [{"type": "MeshRenderer", "fields": {"mesh": {"asset": "Quad"},
                                         "materials": {"assets": ["Red"]}}},
                                       {"type": "SetSphericalHarmonicsData", "fields": {"sphericalHarmonics": )" +
                            sh + R"(}}]},
        {"name": "Fog", "position": [1, 0, 5], "scale": [4, 2, 6],
         "components": [{"type": "MeshRenderer", "fields": {"mesh": {"asset": "Quad"}, "materials": {"assets": ["Fog"]}}},
                        "VolumeFogSetParameters"]}])";

    // Each row creates its objects in the same order on both sides, so an order of drawing that
    // follows creation cannot make the records differ.
    const Row rows[] = {
        {"cameras and mesh renderers",
         R"([{"name": "Eye", "position": [0, 1, -10], "components": [{"type": "Camera", "fields": {
               "fieldOfView": 50, "nearClipPlane": 0.5, "farClipPlane": 40, "depth": 2, "cullingMask": 257,
               "clearFlags": 2, "backgroundColor": [0.1, 0.2, 0.3, 1], "rect": [0, 0, 0.5, 1],
               "renderer": {"asset": "Lights"}}}]},
             {"name": "Top", "position": [0, 0, -8], "components": [{"type": "Camera", "fields": {
               "orthographic": true, "orthographicSize": 3, "depth": 1, "clearFlags": 3, "rect": [0.5, 0, 0.5, 1]}}]},
             {"name": "Off", "components": [{"type": "Camera", "fields": {"enabled": false}}]},
             {"name": "Box", "layer": 8, "components": [{"type": "MeshRenderer", "fields": {
               "mesh": {"asset": "Quad"}, "materials": {"assets": ["Red", "Blue"]}, "renderingLayerMask": 5,
               "lightProbeUsage": 0}}]},
             {"name": "Hidden", "components": [{"type": "MeshRenderer", "fields": {
               "mesh": {"asset": "Quad"}, "materials": {"assets": ["Blue"]}, "enabled": false}}]}])",
         [](const Kit& kit) {
             // The scene gives enum values as numbers: clearFlags 2 is SolidColor and 3 is Depth,
             // and lightProbeUsage 0 is Off.
             auto* eye = Make("Eye", nullptr, {0, 1, -10})->AddComponent<Camera>();
             eye->fieldOfView = 50;
             eye->nearClipPlane = 0.5f;
             eye->farClipPlane = 40;
             eye->depth = 2;
             // 257 is 1 + 256, the bits of layers 0 and 8, so this camera also takes in Box, which
             // is put on layer 8.
             eye->cullingMask = 257;
             eye->clearFlags = CameraClearFlags::SolidColor;
             eye->backgroundColor = Color(0.1f, 0.2f, 0.3f, 1);
             eye->rect = Rect(0, 0, 0.5f, 1);
             // The row's expected text is the pass of the feature held in Lights, so it proves
             // that this reference was resolved and used.
             eye->rendererData = kit.Get<RendererData>("Lights");
             auto* top = Make("Top", nullptr, {0, 0, -8})->AddComponent<Camera>();
             top->orthographic = true;
             top->orthographicSize = 3;
             top->depth = 1;
             top->clearFlags = CameraClearFlags::Depth;
             top->rect = Rect(0.5f, 0, 0.5f, 1);
             Make("Off")->AddComponent<Camera>()->SetEnabled(false);
             GameObject* box = Make("Box");
             box->SetLayer(8);
             auto* r = Renderer(box, kit, {"Red", "Blue"});
             r->renderingLayerMask = 5;
             r->lightProbeUsage = LightProbeUsage::Off;
             Renderer(Make("Hidden"), kit, {"Blue"})->SetEnabled(false);
         },
         [] {
             std::ostringstream out;
             for (const char* name : {"Box", "Hidden"}) {
                 auto* r = Find<MeshRenderer>(name);
                 out << name << " enabled=" << r->enabled() << " mask=" << r->renderingLayerMask
                     << " probes=" << static_cast<int>(r->lightProbeUsage) << " layer=" << r->layer() << "; ";
             }
             out << "Off enabled=" << Find<Camera>("Off")->enabled();
             return out.str();
         },
         "pass \"VandrelLightRender\""},
        {"light probes and fog", lit.c_str(),
         [](const Kit& kit) {
             Make("Eye", nullptr, {0, 0, -6})->AddComponent<Camera>();
             GameObject* lit = Make("Lit");
             Renderer(lit, kit, {"Red"});
             auto* sh = lit->AddComponent<render::SetSphericalHarmonicsData>();
             for (int i = 0; i < 27; ++i)
                 sh->sphericalHarmonics.values[i] = static_cast<float>(0.01 * (i + 1));
             // The expected _boundsMax of (3,1,8) is the position plus half the scale: 1 + 4/2, 0
             // + 2/2 and 5 + 6/2. The mesh does not enter into it: Quad reaches from -1 to 1,
             // which would give 5 for x.
             GameObject* fog = Make("Fog", nullptr, {1, 0, 5});
             fog->transform()->SetLocalScale({4, 2, 6});
             Renderer(fog, kit, {"Fog"});
             fog->AddComponent<render::VolumeFogSetParameters>();
         },
         [] {
             return "probes=" + std::to_string(static_cast<int>(Find<MeshRenderer>("Lit")->lightProbeUsage));
         },
         "_boundsMax=(3,1,8,0)"},
        {"particles and their fade",
         R"([{"name": "Buff", "components": [{"type": "CheckBuffEffectTransparencyChange",
                                             "fields": {"opacity": 1, "effect": {"object": "Buff"}}}]},
             {"name": "Fx", "parent": 0, "components": [{"type": "ParticleSystem", "fields": {"trails": true}},
               {"type": "ParticleSystemRenderer", "fields": {"mesh": {"asset": "Quad"},
                 "materials": {"assets": ["Fx"]}, "trailMaterial": {"asset": "Trail"}}}]},
             {"name": "Spark", "parent": 0, "components": [{"type": "ParticleSystemRenderer", "fields": {
               "mesh": {"asset": "Quad"}, "materials": {"assets": ["Fx"]}}}]}])",
         [](const Kit& kit) {
             GameObject* buff = Make("Buff");
             auto* fade = buff->AddComponent<render::CheckBuffEffectTransparencyChange>();
             GameObject* fx = Make("Fx", buff->transform());
             // The effect is the Buff object itself, so the renderers below it, Fx and Spark, are
             // the ones that fade.
             fade->effect = buff;
             fx->AddComponent<ParticleSystem>()->trails.enabled = true;
             auto* trails = fx->AddComponent<ParticleSystemRenderer>();
             trails->SetMesh(kit.Get<Mesh>("Quad"));
             trails->SetSharedMaterial(kit.Get<Material>("Fx"));
             trails->SetTrailMaterial(kit.Get<Material>("Trail"));
             auto* spark = Make("Spark", buff->transform())->AddComponent<ParticleSystemRenderer>();
             spark->SetMesh(kit.Get<Mesh>("Quad"));
             spark->SetSharedMaterial(kit.Get<Material>("Fx"));
         },
         [] {
             // Half of the start alpha 0.8 is 0.4, which Spark's own material and the trail both
             // show. The trail material's own 0.6 would have given 0.3. With trails on, Fx keeps
             // its own material at 0.8.
             auto* fx = Find<ParticleSystemRenderer>("Buff/Fx");
             auto* spark = Find<ParticleSystemRenderer>("Buff/Spark");
             return "trail alpha=" + std::to_string(fx->trailMaterial()->GetColor("_TintColor").a) +
                    " own alpha=" + std::to_string(fx->material()->GetColor("_TintColor").a) +
                    " spark alpha=" + std::to_string(spark->material()->GetColor("_TintColor").a);
         },
         // The trail fades from its renderer's own start alpha; the own material stays.
         "trail alpha=0.400000 own alpha=0.800000 spark alpha=0.400000",
         [] { Find<render::CheckBuffEffectTransparencyChange>("Buff")->opacity = 0.5f; }},
        {"GPU skinning",
         R"([{"name": "Body", "components": [{"type": "GpuSkinning", "fields": {
               "bones": {"objects": ["Body/Hip", "Body/Hip/Knee"]},
               "bindPoses": [1, 0, 0, 0,  0, 1, 0, 0,  0, 0, 1, 0,  0, 0, 0, 1,
                             1, 0, 0, 0,  0, 1, 0, 0,  0, 0, 1, 0,  0, 0.5, 0, 1],
               "meshRenderers": {"objects": ["Body/Skin"]}}}]},
             {"name": "Hip", "parent": 0, "position": [0, 1, 0]},
             {"name": "Knee", "parent": 1, "position": [0, -0.5, 0]},
             {"name": "Skin", "parent": 0, "components": [{"type": "MeshRenderer", "fields": {
               "mesh": {"asset": "Quad"}, "materials": {"assets": ["Red"]}}}]}])",
         [](const Kit& kit) {
             GameObject* body = Make("Body");
             auto* skinning = body->AddComponent<render::GpuSkinning>();
             // Hip stands at height 1 and Knee at 1 - 0.5 = 0.5. Knee's bind pose adds 0.5, so
             // both bones end up with a shift of 1 in y, the 1 in fourth place of the second row
             // of each matrix in the palette.
             GameObject* hip = Make("Hip", body->transform(), {0, 1, 0});
             GameObject* knee = Make("Knee", hip->transform(), {0, -0.5f, 0});
             auto* skin = Renderer(Make("Skin", body->transform()), kit, {"Red"});
             skinning->bones = {hip->transform(), knee->transform()};
             // The scene lists a matrix column by column, so the shift stands in the last four
             // numbers, 0, 0.5, 0, 1; it equals this Translate. Poses and bones go together by
             // position, so this one belongs to Knee.
             skinning->bindPoses = {Matrix4x4::identity(), Matrix4x4::Translate({0, 0.5f, 0})};
             skinning->meshRenderers = {skin};
         },
         [] {
             auto* skinning = Find<render::GpuSkinning>("Body");
             std::ostringstream out;
             out << "bones=" << skinning->bonesCount() << " palette=";
             const auto bytes = skinning->bonePalette()->deviceBytes();
             // Two bones of three rows with four floats each make 24 floats, or 96 bytes, the size
             // expected of the bound buffer. The fourth row of a matrix, 0 0 0 1, is not stored.
             for (int i = 0; i < 24; ++i) {
                 float f;
                 std::memcpy(&f, bytes.data() + 4 * i, 4);
                 out << f << " ";
             }
             out << "bound="
                 << Find<MeshRenderer>("Body/Skin")->material()->GetConstantBuffer("BonesCBuffer").size;
             return out.str();
         },
         "palette=1 0 0 0 0 1 0 1 0 0 1 0 1 0 0 0 0 1 0 1 0 0 1 0 bound=96"},
        {"hide outside view and UI follow",
         R"([{"name": "World", "position": [0, 0, -10], "components": ["Camera"]},
             {"name": "UICam", "components": [{"type": "Camera", "fields": {"orthographic": true, "orthographicSize": 5}}]},
             {"name": "Canvas", "components": ["RectTransform"]},
             {"name": "Label", "parent": 2, "components": ["RectTransform", {"type": "UIFollow3DGo", "fields": {
               "rootCanvasRtf": {"object": "Canvas"}, "targetTf": {"object": "Target"},
               "targetTfOffset": [0, 1, 0], "worldCamera": {"object": "World"}, "uiCamera": {"object": "UICam"},
               "offset": [2, 3]}}]},
             {"name": "Target", "position": [1, 0, 0], "components": [{"type": "HideOutsideView", "fields": {
               "worldCamera": {"object": "World"}, "marginRate": [0.1, 0.2]}}]}])",
         [](const Kit&) {
             Make("World", nullptr, {0, 0, -10})->AddComponent<Camera>();
             auto* ui = Make("UICam")->AddComponent<Camera>();
             ui->orthographic = true;
             ui->orthographicSize = 5;
             GameObject* canvas = Make("Canvas");
             // The cast for rootCanvasRtf below relies on this call; with a plain transform it
             // would give null.
             canvas->UseRectTransform();
             GameObject* label = Make("Label", canvas->transform());
             label->UseRectTransform();
             // Label comes before Target on both sides, so the scene has to resolve "Target"
             // although that object stands later in its list. The code fills the reference in once
             // Target exists.
             auto* follow = label->AddComponent<render::UIFollow3DGo>();
             GameObject* target = Make("Target", nullptr, {1, 0, 0});
             auto* hide = target->AddComponent<render::HideOutsideView>();
             follow->rootCanvasRtf = dynamic_cast<RectTransform*>(canvas->transform());
             follow->targetTf = target->transform();
             follow->targetTfOffset = {0, 1, 0};
             follow->worldCamera = Find<Camera>("World");
             follow->uiCamera = ui;
             follow->offset = {2, 3};
             hide->worldCamera = Find<Camera>("World");
             hide->marginRate = {0.1f, 0.2f};
         },
         [] {
             auto* follow = Find<render::UIFollow3DGo>("Canvas/Label");
             // An empty isVisible prints as 0 below, which fails against the expected visible=1,
             // so the visibility must have been worked out by now.
             auto* hide = Find<render::HideOutsideView>("Target");
             std::ostringstream out;
             // The position is not part of the expected piece, so it is checked just by comparing
             // the two runs.
             const Vector3 p = follow->transform()->localPosition();
             out << "label at " << p.x << "," << p.y << "," << p.z
                 << " root=" << Name(follow->rootCanvasRtf.get())
                 << " target=" << Name(follow->targetTf.get())
                 << " cameras=" << Name(follow->worldCamera.get()) << "," << Name(follow->uiCamera.get())
                 << " visible=" << hide->isVisible().value_or(false) << " margin=" << hide->marginRate.x
                 << "," << hide->marginRate.y << " seen by=" << Name(hide->worldCamera.get());
             return out.str();
         },
         "root=Canvas target=Target cameras=World,UICam visible=1 margin=0.1,0.2 seen by=World"},
        {"text links",
         R"([{"name": "Label", "components": [
               {"type": "LinkText", "fields": {"text": "a and b", "linkIds": ["https://a/", "https://b/"],
                                               "linkRects": [0, 0, 0, 10, 10,  1, 20, 0, 10, 10]}},
               {"type": "TMPHyperlinks", "fields": {"urlParam": ["?from=scene", ""], "uiCamera": {"object": "UI/Cam"}}}]},
             {"name": "UI"}, {"name": "Cam", "parent": 1, "components": ["Camera"]}])",
         [](const Kit&) {
             GameObject* label = Make("Label");
             auto* text = label->AddComponent<LinkText>();
             text->text = "a and b";
             // The scene packs linkRects in groups of five: the link's index, then x, y, width and
             // height. So 1, 20, 0, 10, 10 gives the second link the rect at 20,0 that stands
             // here.
             text->links = {{"https://a/", {{0, 0, 10, 10}}}, {"https://b/", {{20, 0, 10, 10}}}};
             auto* links = label->AddComponent<platform::TMPHyperlinks>();
             // The empty second entry must be kept and not dropped: the state text reads both with
             // at(), and the expected text has nothing after the bar.
             links->urlParam = {"?from=scene", ""};
             links->uiCamera = Make("Cam", Make("UI")->transform())->AddComponent<Camera>();
         },
         [] {
             auto* text = Find<LinkText>("Label");
             auto* links = Find<platform::TMPHyperlinks>("Label");
             std::ostringstream out;
             out << text->text << ":";
             for (const auto& link : text->links)
                 out << " " << link.linkId << "@" << link.rects.at(0).x << "," << link.rects.at(0).y;
             out << " params=" << links->urlParam.at(0) << "|" << links->urlParam.at(1)
                 << " camera=" << Name(links->uiCamera.get());
             return out.str();
         },
         "a and b: https://a/@0,0 https://b/@20,0 params=?from=scene| camera=UI/Cam"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared per row, so the scan at the end sees the lines of this row's two runs and no
        // earlier ones.
        logs.clear();
        const std::string fromScene = Run(row, true);
        const std::string inCode = Run(row, false);
        EXPECT_NE(fromScene.find(row.expect), std::string::npos) << fromScene;
        EXPECT_EQ(fromScene, inCode);
        // A warning, error or exception in either run fails the row even if the two texts agree.
        for (const auto& line : logs)
            EXPECT_TRUE(line.type != LogType::Error && line.type != LogType::Warning &&
                        line.type != LogType::Exception)
                << line.message;
    }
}

}  // namespace
