// Vandrel/Unlit: the texture times the colour, no light.
#ifdef VERTEX
layout(location = 0) in vec3 vd_Position;
layout(location = 2) in vec2 vd_Uv;
layout(location = 4) in mat4 vd_ObjectToWorld;
uniform mat4 vd_MatrixVP;
out vec2 uv;
void main() {
    uv = vd_Uv;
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
