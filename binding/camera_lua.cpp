// Script wrappers of Camera: its projection settings, depth order, culling mask, clear settings and
// target size, and Camera.main. Matrices stay on the native side; scripts hand cameras to the
// components that read them.
#include <stdexcept>

#include "binding/engine_lua.h"
#include "binding/lua_bind.h"
#include "binding/lua_registrar.h"
#include "binding/math_values.h"
#include "engine/graphics/camera.h"

namespace binding {
namespace {

using engine::Camera;
using engine::CameraClearFlags;

float FieldOfView(const Camera& c) {
    return c.fieldOfView;
}
void SetFieldOfView(Camera& c, float v) {
    c.fieldOfView = v;
}
float Near(const Camera& c) {
    return c.nearClipPlane;
}
void SetNear(Camera& c, float v) {
    c.nearClipPlane = v;
}
float Far(const Camera& c) {
    return c.farClipPlane;
}
void SetFar(Camera& c, float v) {
    c.farClipPlane = v;
}
bool Orthographic(const Camera& c) {
    return c.orthographic;
}
void SetOrthographic(Camera& c, bool v) {
    c.orthographic = v;
}
float OrthographicSize(const Camera& c) {
    return c.orthographicSize;
}
void SetOrthographicSize(Camera& c, float v) {
    c.orthographicSize = v;
}
float Depth(const Camera& c) {
    return c.depth;
}
void SetDepth(Camera& c, float v) {
    c.depth = v;
}
double CullingMask(const Camera& c) {
    return c.cullingMask;
}
// The mask's 32 bits; -1 (all bits, as scripts often write it) included.
void SetCullingMask(Camera& c, double v) {
    if (v == -1) {
        c.cullingMask = 0xFFFFFFFFu;
        return;
    }
    if (!(v >= 0 && v <= 4294967295.0) || v != static_cast<double>(static_cast<std::uint32_t>(v)))
        throw std::invalid_argument("cullingMask must be a 32-bit mask");
    c.cullingMask = static_cast<std::uint32_t>(v);
}
int ClearFlags(const Camera& c) {
    return static_cast<int>(c.clearFlags);
}
void SetClearFlags(Camera& c, int v) {
    if (v < static_cast<int>(CameraClearFlags::Skybox) || v > static_cast<int>(CameraClearFlags::Nothing))
        throw std::invalid_argument("clearFlags must be 1 (Skybox), 2 (SolidColor), 3 (Depth) or 4 (Nothing)");
    c.clearFlags = static_cast<CameraClearFlags>(v);
}
engine::Color Background(const Camera& c) {
    return c.backgroundColor;
}
void SetBackground(Camera& c, engine::Color v) {
    c.backgroundColor = v;
}
float Aspect(const Camera& c) {
    return c.aspect();
}
void SetAspect(Camera& c, float v) {
    c.SetAspect(v);
}
void ResetAspect(Camera& c) {
    c.ResetAspect();
}
int PixelWidth(const Camera& c) {
    return c.pixelWidth();
}
int PixelHeight(const Camera& c) {
    return c.pixelHeight();
}
Camera* Main() {
    return Camera::main();
}
int AllCamerasCount() {
    return static_cast<int>(Camera::allCameras().size());
}

}  // namespace

void RegisterCameraWrappers(lua_State* L) {
    Registrar r(L);
    r.BeginClass<Camera, engine::Component>("Camera");
    r.StaticProperty<&Main, nullptr>("main");
    r.StaticProperty<&AllCamerasCount, nullptr>("allCamerasCount");
    r.Property<&FieldOfView, &SetFieldOfView>("fieldOfView");
    r.Property<&Near, &SetNear>("nearClipPlane");
    r.Property<&Far, &SetFar>("farClipPlane");
    r.Property<&Orthographic, &SetOrthographic>("orthographic");
    r.Property<&OrthographicSize, &SetOrthographicSize>("orthographicSize");
    r.Property<&Depth, &SetDepth>("depth");
    r.Property<&CullingMask, &SetCullingMask>("cullingMask");
    r.Property<&ClearFlags, &SetClearFlags>("clearFlags");
    r.Property<&Background, &SetBackground>("backgroundColor");
    r.Property<&Aspect, &SetAspect>("aspect");
    r.Method<&ResetAspect>("ResetAspect");
    r.Property<&PixelWidth, nullptr>("pixelWidth");
    r.Property<&PixelHeight, nullptr>("pixelHeight");
    r.EndClass();
}

}  // namespace binding
