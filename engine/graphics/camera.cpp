/*
 * Keeps the list of enabled cameras and derives each camera's viewport, aspect and matrices from
 * its settings, target and transform. The values build on each other: rect gives the pixel
 * rectangle, that the aspect, that the projection, and that the device form, unless an aspect or
 * projection was set explicitly. Nothing derived is cached, so a changed field shows in the next
 * call. The clip convention kept here is shared by all cameras.
 */
#include "engine/graphics/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/graphics/graphics_device.h"
#include "engine/graphics/renderer_data.h"
#include "engine/transform.h"
#include "engine/screen.h"

namespace engine {
namespace {
// A local static is built on first use, so it does not depend on the initialisation order of other
// files.
std::vector<Camera*>& Registry() {
    static std::vector<Camera*> cameras;
    return cameras;
}
ClipConvention& Convention() {
    static ClipConvention convention = ClipConvention::GL();
    return convention;
}
}  // namespace

ClipConvention GraphicsDevice::clipConvention() {
    return Convention();
}
void GraphicsDevice::SetClipConvention(ClipConvention convention) {
    Convention() = convention;
}

const char* CameraClearFlagsName(CameraClearFlags flags) {
    switch (flags) {
        case CameraClearFlags::Skybox:
            return "Skybox";
        case CameraClearFlags::SolidColor:
            return "SolidColor";
        case CameraClearFlags::Depth:
            return "Depth";
        case CameraClearFlags::Nothing:
            return "Nothing";
    }
    return "?";
}

Camera::~Camera() {
    // Covers a camera destroyed while still listed; erasing an absent one does nothing.
    std::erase(Registry(), this);
}

void Camera::OnEnable() {
    auto& r = Registry();
    // A camera enabled again goes to the back: with A and B listed, switching A off and on gives
    // B, A, and main() becomes B.
    if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

void Camera::OnDisable() {
    std::erase(Registry(), this);
}

// A field that is absent or fails its range check leaves the current value in place.
void Camera::ReadFields(const ComponentFields& fields) {
    if (auto v = fields.GetBool("enabled")) SetEnabled(*v);
    if (auto v = fields.GetFloat("fieldOfView")) fieldOfView = *v;
    if (auto v = fields.GetFloat("nearClipPlane")) nearClipPlane = *v;
    if (auto v = fields.GetFloat("farClipPlane")) farClipPlane = *v;
    if (auto v = fields.GetBool("orthographic")) orthographic = *v;
    if (auto v = fields.GetFloat("orthographicSize")) orthographicSize = *v;
    if (auto v = fields.GetFloat("depth")) depth = *v;
    // Read as a number because a mask with bit 31 set exceeds a signed 32-bit int. The range is
    // tested first, as converting an out-of-range floating value is undefined.
    if (auto v = fields.GetNumber("cullingMask"); v && *v >= 0 && *v <= 4294967295.0)
        cullingMask = static_cast<std::uint32_t>(*v);
    if (auto v = fields.GetInt("clearFlags"); v && *v >= 1 && *v <= 4) clearFlags = static_cast<CameraClearFlags>(*v);
    if (auto v = fields.GetColor("backgroundColor")) backgroundColor = *v;
    if (auto v = fields.GetVector4("rect")) rect = Rect(v->x, v->y, v->z, v->w);
    if (auto data = fields.GetAsset<RendererData>("renderer")) rendererData = std::move(data);
}

const std::vector<Camera*>& Camera::allCameras() {
    // This is the live list: enabling or disabling a camera while iterating over it invalidates
    // the iterators.
    return Registry();
}

Camera* Camera::main() {
    return Registry().empty() ? nullptr : Registry().front();
}

int Camera::targetWidth() const {
    return targetTexture_ ? targetTexture_->width() : std::max(1, Screen::width());
}
int Camera::targetHeight() const {
    return targetTexture_ ? targetTexture_->height() : std::max(1, Screen::height());
}

Rect Camera::pixelRect() const {
    const float w = static_cast<float>(targetWidth());
    const float h = static_cast<float>(targetHeight());
    // Edges are clamped rather than the size, so a rectangle is cut at the target's border. With x
    // −0.25 and width 0.5 on an 800 pixel target, it starts at 0 and is 200 wide.
    const float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
    const float x1 = std::clamp(rect.xMax(), 0.0f, 1.0f), y1 = std::clamp(rect.yMax(), 0.0f, 1.0f);
    return {x0 * w, y0 * h, std::max(0.0f, x1 - x0) * w, std::max(0.0f, y1 - y0) * h};
}

int Camera::pixelWidth() const {
    // At least 1 even for an empty rectangle, which keeps aspect() from dividing by zero.
    return std::max(1, static_cast<int>(std::lround(pixelRect().width)));
}
int Camera::pixelHeight() const {
    return std::max(1, static_cast<int>(std::lround(pixelRect().height)));
}

float Camera::aspect() const {
    if (aspect_) return *aspect_;
    return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

Vector3 Camera::position() const {
    return gameObject()->transform()->position();
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    // Into the camera's local frame (scale plays no part), then z mirrored: view space looks along −z.
    const Transform* t = gameObject()->transform();
    const Matrix4x4 cameraToWorld = Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one());
    // A point 5 units ahead of the camera has local z 5 and view z −5.
    return Matrix4x4::Scale({1, 1, -1}) * cameraToWorld.inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    if (projection_) return *projection_;
    if (orthographic) {
        // orthographicSize is half the height: 5 at an aspect of 2 spans −5..5 vertically and
        // −10..10 horizontally.
        const float h = orthographicSize, w = orthographicSize * aspect();
        return Matrix4x4::Ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

bool Camera::projectionFlipped() const {
    return targetTexture_ != nullptr && GraphicsDevice::clipConvention().flipsTextureTargets;
}

Matrix4x4 Camera::deviceProjectionMatrix() const {
    return GraphicsDevice::GPUProjectionMatrix(projectionMatrix(), targetTexture_ != nullptr);
}

}  // namespace engine
