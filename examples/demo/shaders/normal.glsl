// Vandrel/Normal, pass "RenderNormal": the world-space normal into the screen-space normal target.
#ifdef VERTEX
layout(location = 0) in vec3 vd_Position;
layout(location = 1) in vec3 vd_Normal;
layout(location = 4) in mat4 vd_ObjectToWorld;
uniform mat4 vd_MatrixVP;
out vec3 normal;
void main() {
    normal = mat3(vd_ObjectToWorld) * vd_Normal;
    gl_Position = vd_MatrixVP * (vd_ObjectToWorld * vec4(vd_Position, 1.0));
}
#endif
#ifdef FRAGMENT
precision highp float;
in vec3 normal;
out vec4 fragColor;
void main() {
    float n = length(normal);
    fragColor = vec4((n > 0.0 ? normal / n : vec3(0.0, 1.0, 0.0)) * 0.5 + 0.5, 1.0);
}
#endif
