// Vandrel/Light, pass "VandrelLight": a light's footprint into the top-down light map.
#ifdef VERTEX
layout(location = 0) in vec3 vd_Position;
layout(location = 4) in mat4 vd_ObjectToWorld;
uniform mat4 vd_MatrixVP;
void main() { gl_Position = vd_MatrixVP * (vd_ObjectToWorld * vec4(vd_Position, 1.0)); }
#endif
#ifdef FRAGMENT
precision highp float;
uniform vec4 _Color;
uniform float _Intensity;
out vec4 fragColor;
void main() { fragColor = vec4(_Color.rgb * _Intensity, 1.0); }
#endif
