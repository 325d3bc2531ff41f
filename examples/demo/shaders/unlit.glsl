// Vandrel/Unlit: the texture (tiled and offset by _MainTex_ST, (1, 1, 0, 0) while unset) times the
// colour, no light.
#ifdef VERTEX
layout(location = 0) in vec3 vd_Position;
layout(location = 2) in vec2 vd_Uv;
layout(location = 4) in mat4 vd_ObjectToWorld;
uniform mat4 vd_MatrixVP;
uniform vec4 _MainTex_ST;
out vec2 uv;
void main() {
    vec4 st = _MainTex_ST.xy == vec2(0.0) ? vec4(1.0, 1.0, 0.0, 0.0) : _MainTex_ST;
    uv = vd_Uv * st.xy + st.zw;
    gl_Position = vd_MatrixVP * (vd_ObjectToWorld * vec4(vd_Position, 1.0));
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform vec4 _Color;
in vec2 uv;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, uv) * _Color; }
#endif
