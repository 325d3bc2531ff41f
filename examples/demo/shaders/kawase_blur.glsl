// Vandrel/KawaseBlur: one step of the Kawase chain; the chain sets the global _offset per step. The
// four taps sit _offset texels away on both diagonals; with the chain's half-texel offsets each tap
// falls between four texels, so bilinear filtering averages a 2 x 2 block per tap.
#ifdef VERTEX
layout(location = 0) in vec3 vd_Position;
layout(location = 2) in vec2 vd_Uv;
out vec2 uv;
void main() { uv = vd_Uv; gl_Position = vec4(vd_Position, 1.0); }
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
uniform float _offset;
in vec2 uv;
out vec4 fragColor;
void main() {
    vec2 d = _MainTex_TexelSize.xy * _offset;
    fragColor = 0.25 * (texture(_MainTex, uv + vec2(-d.x, -d.y)) + texture(_MainTex, uv + vec2(d.x, -d.y)) +
                        texture(_MainTex, uv + vec2(-d.x, d.y)) + texture(_MainTex, uv + vec2(d.x, d.y)));
}
#endif
