// Vandrel/Ground: the ground under the custom passes. The light map, the two masks and the reflection
// and normal targets are global textures the passes set; the matrices take a world position to the
// clip space each was rendered with.
#ifdef VERTEX
layout(location = 0) in vec3 vd_Position;
layout(location = 2) in vec2 vd_Uv;
layout(location = 4) in mat4 vd_ObjectToWorld;
uniform mat4 vd_MatrixVP;
uniform mat4 VandrelLightMatrixVP;
uniform mat4 MaskMatrixVP;
uniform mat4 SencondMaskMatrixVP;
uniform vec4 _MainTex_ST;
out vec2 uv;
out vec4 lightClip;
out vec4 maskClip;
out vec4 secondMaskClip;
void main() {
    vec4 world = vd_ObjectToWorld * vec4(vd_Position, 1.0);
    // The texture tiled and offset by _MainTex_ST, (1, 1, 0, 0) while unset.
    vec4 st = _MainTex_ST.xy == vec2(0.0) ? vec4(1.0, 1.0, 0.0, 0.0) : _MainTex_ST;
    uv = vd_Uv * st.xy + st.zw;
    lightClip = VandrelLightMatrixVP * world;
    maskClip = MaskMatrixVP * world;
    secondMaskClip = SencondMaskMatrixVP * world;
    gl_Position = vd_MatrixVP * world;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform sampler2D _lightTexture;
uniform sampler2D _Mask;
uniform sampler2D _SecondMask;
uniform sampler2D _mirrorReflectionTexture;
uniform sampler2D _TerrainScreenSpaceNormalWS;
uniform vec4 _Color;
uniform float _ReflectionStrength;
uniform vec4 vd_TargetSize;
uniform float vd_TopFirst;
in vec2 uv;
in vec4 lightClip;
in vec4 maskClip;
in vec4 secondMaskClip;
out vec4 fragColor;

// Clip space to texture coordinates; outside the clip volume reads as 1 (no effect) so an unset
// matrix (zero) leaves the ground as it is.
float Sampled(sampler2D map, vec4 clip, int channel) {
    if (clip.w <= 0.0) return 1.0;
    vec2 t = clip.xy / clip.w * 0.5 + 0.5;
    if (any(lessThan(t, vec2(0.0))) || any(greaterThan(t, vec2(1.0)))) return 1.0;
    return texture(map, t)[channel];
}

void main() {
    vec2 screen = gl_FragCoord.xy * vd_TargetSize.zw;
    if (vd_TopFirst > 0.5) screen.y = 1.0 - screen.y;
    vec4 base = texture(_MainTex, uv) * _Color;
    float light = Sampled(_lightTexture, lightClip, 0);
    float mask = Sampled(_Mask, maskClip, 0) * Sampled(_SecondMask, secondMaskClip, 1);
    vec3 reflection = texture(_mirrorReflectionTexture, screen).rgb * _ReflectionStrength;
    // The normal target's up component brightens faces that look up (white, unset, changes nothing).
    float up = texture(_TerrainScreenSpaceNormalWS, screen).g;
    fragColor = vec4(base.rgb * light * mix(0.35, 1.0, mask) * up + reflection, base.a);
}
#endif
