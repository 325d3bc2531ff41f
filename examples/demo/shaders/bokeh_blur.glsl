// Vandrel/BokehBlur: taps on a golden-angle spiral. _GoldenRot holds the rotation's cosine and sine;
// _Params holds the tap count, the radius and the pixel size (x, y).
#ifdef VERTEX
layout(location = 0) in vec3 vd_Position;
layout(location = 2) in vec2 vd_Uv;
out vec2 uv;
void main() { uv = vd_Uv; gl_Position = vec4(vd_Position, 1.0); }
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform vec4 _GoldenRot;
uniform vec4 _Params;
in vec2 uv;
out vec4 fragColor;
void main() {
    mat2 rotation = mat2(_GoldenRot.x, _GoldenRot.y, -_GoldenRot.y, _GoldenRot.x);
    vec2 angle = vec2(_Params.y, 0.0);
    float r = 1.0;
    vec4 sum = texture(_MainTex, uv);
    float count = 1.0;
    int taps = int(clamp(_Params.x, 0.0, 64.0));
    for (int i = 0; i < taps; ++i) {
        r += 1.0 / r;
        angle = rotation * angle;
        sum += texture(_MainTex, uv + _Params.zw * (r - 1.0) * angle);
        count += 1.0;
    }
    fragColor = sum / count;
}
#endif
