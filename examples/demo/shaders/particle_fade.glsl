// Vandrel/ParticleFade: particles tinted by _TintColor that fade out within one unit of the faces of
// the box _boundsMin.._boundsMax (world space), as the fog helper sets them.
#ifdef VERTEX
layout(location = 0) in vec3 vd_Position;
layout(location = 2) in vec2 vd_Uv;
layout(location = 4) in mat4 vd_ObjectToWorld;
uniform mat4 vd_MatrixVP;
out vec2 uv;
out vec3 world;
void main() {
    vec4 w = vd_ObjectToWorld * vec4(vd_Position, 1.0);
    uv = vd_Uv;
    world = w.xyz;
    gl_Position = vd_MatrixVP * w;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform vec4 _TintColor;
uniform vec4 _boundsMin;
uniform vec4 _boundsMax;
in vec2 uv;
in vec3 world;
out vec4 fragColor;
void main() {
    vec3 inside = min(world - _boundsMin.xyz, _boundsMax.xyz - world);
    float fade = clamp(min(inside.x, min(inside.y, inside.z)), 0.0, 1.0);
    vec4 c = texture(_MainTex, uv) * _TintColor;
    fragColor = vec4(c.rgb, c.a * fade);
}
#endif
