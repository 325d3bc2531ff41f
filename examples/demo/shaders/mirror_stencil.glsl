// Vandrel/MirrorStencil, pass "PlanarReflectionStencil": the mirror surfaces mark the stencil (the
// pass state writes 8, bit 3, which the reflection stencil rule tests) and add no colour.
#ifdef VERTEX
layout(location = 0) in vec3 vd_Position;
layout(location = 4) in mat4 vd_ObjectToWorld;
uniform mat4 vd_MatrixVP;
void main() { gl_Position = vd_MatrixVP * (vd_ObjectToWorld * vec4(vd_Position, 1.0)); }
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
void main() { fragColor = vec4(0.0); }
#endif
