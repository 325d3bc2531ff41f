// GPU skinning replayed on OpenGL ES: a strip of two bones drawn by a skinning shader of ours (each
// vertex follows bone 0 or bone 1, by its first texture coordinate) bends where its second bone turns.
// The image goes to test-output/render.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/graphics/gles/frame_translator.h"
#include "engine/graphics/gles/gles_device.h"
#include "engine/graphics/gles/gles_replayer.h"
#include "engine/graphics/gles/rgba_image.h"
#include "engine/graphics/test/render_fixture.h"
#include "render/systems/gpu_skinning.h"

namespace render {
namespace {

using namespace engine;

// Each bone takes three vec4 rows of its matrix, so bone b sits in bones[3b] to bones[3b + 2] and
// 300 rows hold 100 bones; the missing fourth row is (0, 0, 0, 1). Since vd_Uv.x is exactly 0 or 1
// here, mix picks one bone and never blends. The object-to-world matrix is applied after skinning,
// so the bone matrices have to be relative to the model.
constexpr const char* kSkinningProgram = R"(
#ifdef VERTEX
layout(location = 0) in vec3 vd_Position;
layout(location = 2) in vec2 vd_Uv;
layout(location = 4) in mat4 vd_ObjectToWorld;
layout(std140) uniform BonesCBuffer { vec4 bones[300]; };
uniform mat4 vd_MatrixVP;
vec3 Skin(int b, vec4 p) { return vec3(dot(bones[3 * b], p), dot(bones[3 * b + 1], p), dot(bones[3 * b + 2], p)); }
void main() {
    vec4 p = vec4(vd_Position, 1.0);
    vec3 skinned = mix(Skin(0, p), Skin(1, p), vd_Uv.x);
    gl_Position = vd_MatrixVP * (vd_ObjectToWorld * vec4(skinned, 1.0));
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform vec4 _Color;
out vec4 fragColor;
void main() { fragColor = _Color; }
#endif
)";

class SkinningPixels : public rendertest::RenderTest {
  protected:
    // Static, because gtest builds a new fixture object for each test while the device serves the
    // whole suite. The null check keeps a repeated run from making a second device.
    static void SetUpTestSuite() {
        if (!device_) device_ = std::make_unique<gles::GlesDevice>();
    }
    void SetUp() override {
        RenderTest::SetUp();
        replayer_ = std::make_unique<gles::GlesReplayer>(*device_);
    }
    void TearDown() override {
        // Released before the base fixture is torn down, the reverse of the order in SetUp.
        replayer_.reset();
        RenderTest::TearDown();
    }
    // Draws one frame, replays its recording and reads back the screen, so changes to the scene
    // must be made before the call. The checks are EXPECT because gtest's ASSERT cannot be used in
    // a function that returns a value; after a failure the image is still returned.
    gles::RgbaImage RenderAndReplay() {
        Frame();
        EXPECT_TRUE(RenderPipeline::lastFrame().issues.empty());
        auto report = replayer_->Replay(
            translator_.Translate(RenderPipeline::lastFrame(), Screen::width(), Screen::height()));
        EXPECT_TRUE(report.errors.empty()) << (report.errors.empty() ? "" : report.errors[0]);
        return replayer_->ReadBack(gles::TargetRef::Screen());
    }
    // Whether the strip's colour covers the pixel of a world point (the camera shows x -2..4, y -1..5).
    static bool Covered(const gles::RgbaImage& image, float x, float y) {
        // The constants fit only the camera set up in the test. In a 96-pixel image, world (1.5,
        // 2) gives column 3.5 / 6 * 96 = 56 and row 3 / 6 * 96 = 48, rows counted from the top. A
        // point at x = 4 or y = -1 would already fall one pixel outside.
        const int px = static_cast<int>((x + 2) / 6 * static_cast<float>(image.width));
        const int py = static_cast<int>((5 - y) / 6 * static_cast<float>(image.height));
        const std::uint8_t* p = image.at(px, py);
        // The strip is pure green on black, so a high green and a low red tell them apart with
        // room for rounding.
        return p[1] > 200 && p[0] < 50;
    }
    static void Save(const gles::RgbaImage& image, const std::string& name) {
        const auto folder = std::filesystem::current_path() / "test-output" / "render";
        std::filesystem::create_directories(folder);
        gles::WritePng((folder / (name + ".png")).string(), image);
    }

    static inline std::unique_ptr<gles::GlesDevice> device_;
    std::unique_ptr<gles::GlesReplayer> replayer_;
    gles::FrameTranslator translator_;
};

// A strip half a unit wide from y = 0 to 4: rows at 0, 1, 2 follow bone 0, rows at 2, 3, 4 bone 1.
std::shared_ptr<Mesh> Strip() {
    std::vector<Vector3> vertices;
    std::vector<Vector2> uv;
    // Height 2 appears twice, once for each bone, so the two halves share no vertex and can part
    // at the joint without a triangle being stretched between them.
    const float rows[] = {0, 1, 2, 2, 3, 4};
    for (int r = 0; r < 6; ++r) {
        const float weight = r < 3 ? 0.0f : 1.0f;
        vertices.push_back({-0.25f, rows[r], 0});
        vertices.push_back({0.25f, rows[r], 0});
        // The bone choice travels in the first texture coordinate, which the shader reads as
        // vd_Uv.x.
        uv.push_back({weight, 0});
        uv.push_back({weight, 0});
    }
    std::vector<std::int32_t> triangles;
    // Quad r joins rows r and r + 1. Row pair 2 is left out because it would join the two copies
    // of height 2, which follow different bones.
    for (int r : {0, 1, 3, 4}) {
        // Two vertices per row, left then right: r = 3 gives 6, 7, 8, 9, the corners between
        // heights 2 and 3.
        const int a = 2 * r, b = a + 1, c = a + 2, d = a + 3;
        triangles.insert(triangles.end(), {a, c, b, b, c, d});
    }
    auto mesh = std::make_shared<Mesh>("Strip");
    mesh->SetVertices(vertices);
    mesh->SetUVs(uv);
    mesh->SetTriangles(triangles);
    mesh->UploadMeshData(true);
    return mesh;
}

TEST_F(SkinningPixels, AStripOfTwoBonesBendsWhereItsBonesSay) {
    Screen::SetResolution(96, 96);
    Camera* camera = MakeCamera("Camera");
    camera->transform()->SetPosition({1, 2, -10});
    camera->orthographic = true;
    // Half the visible height. With the square screen and the camera at (1, 2) this shows 6 by 6
    // units at 16 pixels per unit, the range Covered relies on.
    camera->orthographicSize = 3;
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = {0, 0, 0, 1};

    nlohmann::json json = {{"renderQueue", 2000},
                           {"passes", {{{"name", "Main"}, {"cull", "Off"}, {"program", kSkinningProgram}}}}};
    const std::string text = json.dump();
    auto shader = ParseShader("Test/Skinned", std::vector<std::uint8_t>(text.begin(), text.end()));
    auto material = std::make_shared<Material>(shader, "Skinned");
    material->SetColor("_Color", {0, 1, 0, 1});

    GameObject* model = GameObject::Create("Model");
    auto* renderer = model->AddComponent<MeshRenderer>();
    renderer->SetMesh(Strip());
    renderer->SetSharedMaterial(material);
    GameObject* root = GameObject::Create("Root");
    root->transform()->SetParent(model->transform(), false);
    GameObject* joint = GameObject::Create("Joint");
    joint->transform()->SetParent(root->transform(), false);
    joint->transform()->SetLocalPosition({0, 2, 0});
    auto* skin = model->AddComponent<GpuSkinning>();
    skin->bones = {root->transform(), joint->transform()};
    // Paired with bones by index, which is also the index the shader uses. The joint rests at (0,
    // 2, 0) and its bind pose undoes that, so at rest a vertex at y = 4 becomes 2 in joint space
    // and returns to 4.
    skin->bindPoses = {Matrix4x4::identity(), Matrix4x4::Translate({0, -2, 0})};
    skin->meshRenderers = {renderer};

    const gles::RgbaImage straight = RenderAndReplay();
    Save(straight, "skinned_strip_straight");
    EXPECT_TRUE(Covered(straight, 0, 1)) << "the lower half";
    EXPECT_TRUE(Covered(straight, 0, 3.5f)) << "the upper half, upright";
    EXPECT_FALSE(Covered(straight, 1.5f, 2));

    // The joint turns a quarter clockwise: the upper half lies along +x from (0, 2).
    joint->transform()->SetLocalRotation(Quaternion::Euler(0, 0, -90));
    const gles::RgbaImage bent = RenderAndReplay();
    Save(bent, "skinned_strip_bent");
    EXPECT_TRUE(Covered(bent, 0, 1)) << "the lower half stays";
    // The point (0, 3.5) is (0, 1.5) in joint space, turns to (1.5, 0) and lands on (1.5, 2),
    // which was empty before.
    EXPECT_TRUE(Covered(bent, 1.5f, 2)) << "the upper half, turned";
    // Inside the turned half, which spans y 1.75 to 2.25, but beyond the lower half's right edge
    // at 0.25.
    EXPECT_TRUE(Covered(bent, 0.5f, 2.1f));
    EXPECT_FALSE(Covered(bent, 0, 3.5f)) << "nothing left upright";
    EXPECT_FALSE(Covered(bent, 1.5f, 3.5f));

    // Moving the whole model moves the bent strip with it.
    model->transform()->SetPosition({1, 0, 0});
    const gles::RgbaImage moved = RenderAndReplay();
    EXPECT_TRUE(Covered(moved, 2.5f, 2));
    // The shift must count once: applied both by the bones and by the object-to-world matrix, it
    // would put the lower half at x = 2 and leave this point empty.
    EXPECT_TRUE(Covered(moved, 1, 1));
    EXPECT_FALSE(Covered(moved, 0, 1));
}

}  // namespace
}  // namespace render
