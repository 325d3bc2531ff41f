// What the GL backend replays: one frame as a flat list of commands with every value resolved (the
// properties a draw sees, its fixed-function state, its matrices), in the form GL takes them. A
// camera's frame record is turned into this form; the backend knows nothing of cameras or passes.
//
// Matrices are column-major and already in the device's form: the recording side converts its
// projections for the clip convention the frame names (`upperLeftClip`).
#pragma once

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/graphics/gles/gl_mesh.h"

namespace engine::gles {

// A texture with CPU pixels. The backend uploads it once and again whenever uploadCount moves.
struct ReplayTexture {
    int id = 0;
    std::string format;  // a name FindFormat knows
    int width = 0;
    int height = 0;
    bool bilinear = true;
    std::shared_ptr<const std::vector<std::uint8_t>> pixels;  // bottom row first, tightly packed
    int uploadCount = 0;
};

// A mesh built at run time; uploaded once and again whenever uploadCount moves.
struct ReplayMesh {
    int id = 0;
    std::vector<float> positions;  // 3 a vertex
    std::vector<float> normals;    // 3 a vertex, or empty
    std::vector<float> uvs;        // 2 a vertex, or empty
    std::vector<std::uint32_t> indices;
    std::vector<GlSubMesh> subMeshes;  // empty: one of every index
    int uploadCount = 0;
};

// A shader: one GLSL ES program source per pass (both stages in one text, see GlProgram).
struct ReplayShader {
    int id = 0;
    std::string name;
    std::vector<std::string> passes;
};

// Where a command draws or what it samples: the screen, a temporary target by its id, a render
// texture by its id (made on first use with its descriptor), or a CPU texture.
struct TargetDescriptor {
    int width = 0;
    int height = 0;
    std::string format = "ARGB32";  // "" for no colour
    int depthBits = 0;              // 0, 16, 24 or 32
    bool stencil = false;
    bool bilinear = true;
};

struct TargetRef {
    enum class Kind { None, Screen, Temporary, RenderTexture, Texture };
    Kind kind = Kind::None;
    int id = 0;
    TargetDescriptor descriptor;                   // RenderTexture
    std::shared_ptr<const ReplayTexture> texture;  // Texture

    static TargetRef Screen() { return {Kind::Screen, 0, {}, nullptr}; }
    static TargetRef Temporary(int id) { return {Kind::Temporary, id, {}, nullptr}; }
    static TargetRef OfRenderTexture(int id, TargetDescriptor d) {
        return {Kind::RenderTexture, id, d, nullptr};
    }
    static TargetRef OfTexture(std::shared_ptr<const ReplayTexture> t) {
        int id = t ? t->id : 0;
        return {t ? Kind::Texture : Kind::None, id, {}, std::move(t)};
    }
};

// A named shader property with the value it had when it was recorded.
struct Property {
    std::string name;
    std::variant<float, glm::vec4, glm::mat4, TargetRef, std::vector<float>, std::vector<glm::vec4>,
                 std::vector<std::uint8_t>>
        value;  // the byte vector fills a uniform block of that name
};

// Fixed-function state of a draw, in GL's enums.
struct StencilFace {
    unsigned compare = 0x0207;  // GL_ALWAYS
    unsigned pass = 0x1E00;     // GL_KEEP
    unsigned fail = 0x1E00;
    unsigned depthFail = 0x1E00;
};

struct DrawState {
    enum class Cull { Off, Front, Back };
    enum class Blend { Opaque, Alpha, Additive };
    Cull cull = Cull::Back;
    bool depthWrite = true;
    unsigned depthTest = 0x0203;  // GL_LEQUAL; GL_ALWAYS with no write is "off"
    Blend blend = Blend::Opaque;
    bool stencil = false;
    int stencilReference = 0;
    std::uint8_t stencilReadMask = 255;
    std::uint8_t stencilWriteMask = 255;
    StencilFace front;
    StencilFace back;
};

// A per-instance float array: one value per instance, read by the shader as the float attribute of
// that name.
struct InstanceArray {
    std::string name;
    std::vector<float> values;
};

namespace replay {

// Makes a temporary target (or takes one of the same descriptor from the backend's pool).
struct GetTemporary {
    int id = 0;
    TargetDescriptor descriptor;
};
struct ReleaseTemporary {
    int id = 0;
};
// Later draws and clears land in target (on its whole area, or on the viewport when it is non-empty).
struct SetTarget {
    TargetRef target;
    int viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0;
};
struct Clear {
    bool colour = true;
    bool depth = true;
    bool stencil = true;
    glm::vec4 colourValue{0, 0, 0, 1};
};
struct SetGlobal {
    Property property;
};
struct SetViewProjection {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
};
struct SetInvertCulling {
    bool invert = false;
};
// A material's pass: its shader, the pass index and the properties the draw sees beside the globals.
struct MaterialPass {
    std::shared_ptr<const ReplayShader> shader;
    int pass = 0;
    DrawState state;
    std::vector<Property> properties;
};
// Copies source into destination (which becomes the target), through the material's pass when one is
// given: that pass sees source as "_MainTex" and a full-target triangle.
struct Blit {
    TargetRef source;
    TargetRef destination;
    std::shared_ptr<const MaterialPass> material;  // null: a plain copy
};
// A mesh draw: one instance per matrix (1 to 1023), each with its value of every instance array.
struct Draw {
    std::shared_ptr<const ReplayMesh> mesh;
    int subMesh = 0;
    MaterialPass material;
    std::vector<glm::mat4> objectToWorld;
    std::vector<InstanceArray> instanceArrays;
    std::string label;  // names the draw in errors (the renderer or the pass that issued it)
};

}  // namespace replay

using ReplayCommand = std::variant<replay::GetTemporary, replay::ReleaseTemporary, replay::SetTarget,
                                   replay::Clear, replay::SetGlobal, replay::SetViewProjection,
                                   replay::SetInvertCulling, replay::Blit, replay::Draw>;

struct ReplayFrame {
    long frame = 0;
    int screenWidth = 1280;
    int screenHeight = 720;
    // The clip convention the matrices were converted for: GL's own, or the upper-left origin with
    // depth 0..1 (EXT_clip_control), under which every render texture's image was flipped.
    bool upperLeftClip = false;
    std::vector<ReplayCommand> commands;
    // Ids of textures and render textures whose engine objects are gone and that no command of this
    // frame uses: the backend lets go of what it holds of them before it draws the frame.
    std::vector<int> released;
};

// What a replay did: the draws issued and one text for each command that failed (the frame went on).
struct ReplayReport {
    int draws = 0;
    int blits = 0;
    std::vector<std::string> errors;
};

}  // namespace engine::gles
