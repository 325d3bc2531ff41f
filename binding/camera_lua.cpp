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

// Passed as a double, which holds every 32-bit value exactly; a signed int would lose masks above
// 2147483647.
double CullingMask(const Camera& c) {
    return c.cullingMask;
}
// The mask's 32 bits; -1 (all bits, as scripts often write it) included.
void SetCullingMask(Camera& c, double v) {
    // Taken before the range test, which would refuse a negative number. The mask then reads back
    // as 4294967295, not -1.
    if (v == -1) {
        c.cullingMask = 0xFFFFFFFFu;
        return;
    }
    // Written as a negated range so that NaN, which fails every comparison, is refused too. The
    // range is tested first because converting an out-of-range double to an integer is undefined.
    // The round trip then catches fractions: 2.5 becomes 2, which differs from 2.5, so it throws.
    if (!(v >= 0 && v <= 4294967295.0) || v != static_cast<double>(static_cast<std::uint32_t>(v)))
        throw std::invalid_argument("cullingMask must be a 32-bit mask");
    c.cullingMask = static_cast<std::uint32_t>(v);
}
int ClearFlags(const Camera& c) {
    return static_cast<int>(c.clearFlags);
}
// Refuses a number outside the enum before the cast, so the camera keeps its earlier flags when
// this throws: 0 and 5 are refused, 1 to 4 pass.
void SetClearFlags(Camera& c, int v) {
    if (v < static_cast<int>(CameraClearFlags::Skybox) || v > static_cast<int>(CameraClearFlags::Nothing))
        throw std::invalid_argument("clearFlags must be 1 (Skybox), 2 (SolidColor), 3 (Depth) or 4 (Nothing)");
    c.clearFlags = static_cast<CameraClearFlags>(v);
}
// Counted from the engine's list at each call, so nothing is cached here; the cast turns the
// unsigned size into a plain int for scripts.
int AllCamerasCount() {
    return static_cast<int>(Camera::allCameras().size());
}

}  // namespace

// Descriptions for the script API reference.
const LuaApiClassDoc kCameraDocs[] = {
    {"Camera",
     "A component that renders the scene from its object's pose; enabled cameras render in ascending "
     "depth.",
     {
         {"main", "The first enabled camera, or nil."},
         {"allCamerasCount", "The number of enabled cameras on active objects."},
         {"fieldOfView", "The vertical field of view in degrees."},
         {"nearClipPlane", "The distance of the near clipping plane."},
         {"farClipPlane", "The distance of the far clipping plane."},
         {"orthographic", "Whether it projects orthographically."},
         {"orthographicSize", "Half the view's height in orthographic mode."},
         {"depth", "Its place in the rendering order."},
         {"cullingMask",
          "The layers it renders, a 32-bit mask; -1 is every layer. Other values are refused."},
         {"clearFlags",
          "What it clears first: 1 skybox, 2 solid colour, 3 depth only, 4 nothing; others are refused."},
         {"backgroundColor", "The colour it clears to."},
         {"aspect", "Width over height: the pixel rectangle's unless set."},
         {"ResetAspect", "Goes back to the pixel rectangle's aspect."},
         {"pixelWidth", "The width of its viewport in pixels."},
         {"pixelHeight", "The height of its viewport in pixels."},
     }},
};

// Members are added between BeginClass and EndClass, with engine::Component named as the base
// class. The names given here are the same strings as in kCameraDocs, so a member added or renamed
// in one place needs the same change in the other.
void RegisterCameraWrappers(lua_State* L) {
    Registrar r(L);
    r.Docs(kCameraDocs);
    r.BeginClass<Camera, engine::Component>("Camera");
    // The second argument is the setter's place; nullptr there means that no setter is given.
    r.StaticProperty<&Camera::main, nullptr>("main");
    r.StaticProperty<&AllCamerasCount, nullptr>("allCamerasCount");
    r.Property<&Camera::fieldOfView>("fieldOfView");
    r.Property<&Camera::nearClipPlane>("nearClipPlane");
    r.Property<&Camera::farClipPlane>("farClipPlane");
    r.Property<&Camera::orthographic>("orthographic");
    r.Property<&Camera::orthographicSize>("orthographicSize");
    r.Property<&Camera::depth>("depth");
    // Goes through the two functions above instead of binding the field directly, as depth does,
    // so a script's write meets the checks and a bad value throws.
    r.Property<&CullingMask, &SetCullingMask>("cullingMask");
    r.Property<&ClearFlags, &SetClearFlags>("clearFlags");
    r.Property<&Camera::backgroundColor>("backgroundColor");
    // Reading and writing use different members: once a script has set the aspect, ResetAspect is
    // its way back to the pixel rectangle's own.
    r.Property<&Camera::aspect, &Camera::SetAspect>("aspect");
    r.Method<&Camera::ResetAspect>("ResetAspect");
    r.Property<&Camera::pixelWidth, nullptr>("pixelWidth");
    r.Property<&Camera::pixelHeight, nullptr>("pixelHeight");
    r.EndClass();
}

}  // namespace binding
