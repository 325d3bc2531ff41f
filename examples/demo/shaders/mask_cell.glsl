// Vandrel/MaskCell: the cells of the ground masks, drawn instanced; each cell carries its visibility
// in the per-instance arrays.
#ifdef VERTEX
layout(location = 0) in vec3 vd_Position;
layout(location = 4) in mat4 vd_ObjectToWorld;
in float _Visibility;
in float _VisibilitySecond;
uniform mat4 vd_MatrixVP;
out vec2 visibility;
void main() {
    visibility = vec2(_Visibility, _VisibilitySecond);
    gl_Position = vd_MatrixVP * (vd_ObjectToWorld * vec4(vd_Position, 1.0));
}
#endif
#ifdef FRAGMENT
precision highp float;
in vec2 visibility;
out vec4 fragColor;
void main() { fragColor = vec4(visibility, 0.0, 1.0); }
#endif
