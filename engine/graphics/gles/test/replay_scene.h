// Small scenes for the replay tests: quads, a camera at a pose, shaders that write a colour, sample a
// texture or read a per-instance value.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/gles/replay_frame.h"
#include "engine/math/matrix4x4.h"

namespace engine::gles::testing {

// Writes _Color (front faces wind clockwise on screen).
inline constexpr const char* kSolidShader = R"(
#ifdef VERTEX
layout(location = 0) in vec3 vd_Position;
layout(location = 4) in mat4 vd_ObjectToWorld;
uniform mat4 vd_MatrixVP;
void main() { gl_Position = vd_MatrixVP * vd_ObjectToWorld * vec4(vd_Position, 1.0); }
#endif
#ifdef FRAGMENT
precision highp float;
uniform vec4 _Color;
out vec4 fragColor;
void main() { fragColor = _Color; }
#endif
)";

// Writes _Color scaled by the per-instance value _Visibility (alpha kept).
inline constexpr const char* kVisibilityShader = R"(
#ifdef VERTEX
layout(location = 0) in vec3 vd_Position;
layout(location = 4) in mat4 vd_ObjectToWorld;
in float _Visibility;
uniform mat4 vd_MatrixVP;
out float visibility;
void main() { visibility = _Visibility; gl_Position = vd_MatrixVP * vd_ObjectToWorld * vec4(vd_Position, 1.0); }
#endif
#ifdef FRAGMENT
precision highp float;
uniform vec4 _Color;
in float visibility;
out vec4 fragColor;
void main() { fragColor = vec4(_Color.rgb * visibility, _Color.a); }
#endif
)";

// A blit pass: one minus the source's colour.
inline constexpr const char* kInvertShader = R"(
#ifdef VERTEX
layout(location = 0) in vec3 vd_Position;
layout(location = 2) in vec2 vd_Uv;
out vec2 uv;
void main() { uv = vd_Uv; gl_Position = vec4(vd_Position, 1.0); }
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
in vec2 uv;
out vec4 fragColor;
void main() { vec4 c = texture(_MainTex, uv); fragColor = vec4(1.0 - c.rgb, 1.0); }
#endif
)";

// Writes _Color times _MaskTex, with _MainTex mixed in by _Amount. A target nothing has drawn into
// holds undefined pixels: at _Amount 0 it is sampled and leaves no trace.
inline constexpr const char* kMaskedShader = R"(
#ifdef VERTEX
layout(location = 0) in vec3 vd_Position;
layout(location = 2) in vec2 vd_Uv;
layout(location = 4) in mat4 vd_ObjectToWorld;
uniform mat4 vd_MatrixVP;
out vec2 uv;
void main() { uv = vd_Uv; gl_Position = vd_MatrixVP * vd_ObjectToWorld * vec4(vd_Position, 1.0); }
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MaskTex;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _Amount;
in vec2 uv;
out vec4 fragColor;
void main() { fragColor = mix(_Color, texture(_MainTex, uv), _Amount) * texture(_MaskTex, uv); }
#endif
)";

inline std::shared_ptr<ReplayShader> MakeShader(int id, std::string name, const char* source) {
    return std::make_shared<ReplayShader>(ReplayShader{id, std::move(name), {source}});
}

// A unit quad from (0, 0, 0) to (1, 1, 0), wound clockwise as seen from -z (its front faces -z).
inline std::shared_ptr<ReplayMesh> UnitQuad(int id = 1) {
    auto m = std::make_shared<ReplayMesh>();
    m->id = id;
    m->positions = {0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0};
    m->uvs = {0, 0, 0, 1, 1, 1, 1, 0};
    m->indices = {0, 1, 2, 0, 2, 3};
    return m;
}

// The view of a camera at position with rotation: into its frame, z mirrored (view space looks along -z).
inline glm::mat4 ViewOf(Vector3 position, Quaternion rotation = Quaternion::identity()) {
    return (Matrix4x4::Scale({1, 1, -1}) * Matrix4x4::TRS(position, rotation, {1, 1, 1}).inverse()).glm();
}

inline glm::mat4 At(float x, float y, float z, float scale = 1) {
    return Matrix4x4::TRS({x, y, z}, Quaternion::identity(), {scale, scale, scale}).glm();
}

inline replay::Draw DrawOf(std::shared_ptr<const ReplayMesh> mesh, std::shared_ptr<const ReplayShader> shader,
                           glm::vec4 colour, std::vector<glm::mat4> matrices, std::string label = "quad") {
    replay::Draw d;
    d.mesh = std::move(mesh);
    d.material.shader = std::move(shader);
    d.material.properties = {{"_Color", colour}};
    d.objectToWorld = std::move(matrices);
    d.label = std::move(label);
    return d;
}

}  // namespace engine::gles::testing
