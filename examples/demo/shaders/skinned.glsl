// Vandrel/Skinned: reads the bone buffer the skinning component fills: bone i is three vec4 rows of
// its 3 x 4 matrix (x, y, z coefficients and the constant). The engine's meshes carry no bone weights,
// so every vertex follows bone 0.
#ifdef VERTEX
layout(location = 0) in vec3 vd_Position;
layout(location = 4) in mat4 vd_ObjectToWorld;
layout(std140) uniform BonesCBuffer { vec4 bones[300]; };
uniform mat4 vd_MatrixVP;
void main() {
    vec4 p = vec4(vd_Position, 1.0);
    vec3 skinned = vec3(dot(bones[0], p), dot(bones[1], p), dot(bones[2], p));
    gl_Position = vd_MatrixVP * (vd_ObjectToWorld * vec4(skinned, 1.0));
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform vec4 _Color;
out vec4 fragColor;
void main() { fragColor = _Color; }
#endif
