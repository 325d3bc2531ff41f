// Camera: a view of the scene that the pipeline renders each frame, into the screen or a render texture.
//
// It stands where its object's transform puts it. Its own matrices are in the GL form:
// worldToCameraMatrix looks along −z (the camera's local +z is its forward, mirrored), projectionMatrix maps view space to clip space −1..1. The device form of the
// projection comes from GraphicsDevice. Enabled cameras are rendered in ascending depth, cameras of equal
// depth in the order they were enabled.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/component.h"
#include "engine/component_fields.h"
#include "engine/graphics/texture.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/rect.h"

namespace engine {

class RendererData;

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };
const char* CameraClearFlagsName(CameraClearFlags flags);

class Camera : public Component {
  public:
    ~Camera() override;
    void OnEnable() override;
    void OnDisable() override;
    // Scene fields: enabled, fieldOfView, nearClipPlane, farClipPlane, orthographic, orthographicSize,
    // depth, cullingMask, clearFlags (1 Skybox, 2 SolidColor, 3 Depth, 4 Nothing), backgroundColor, rect
    // (x, y, width, height) and renderer (the RendererData it renders with). The target texture is a
    // render texture made at run time, which no bundle carries.
    void ReadFields(const ComponentFields& fields) override;

    // Enabled cameras on active objects, in the order they were enabled.
    static const std::vector<Camera*>& allCameras();
    // The first enabled camera, or null.
    static Camera* main();

    bool orthographic = false;
    float fieldOfView = 60.0f;  // vertical, degrees
    float orthographicSize = 5.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    float depth = 0.0f;
    std::uint32_t cullingMask = 0xFFFFFFFFu;  // a LayerMask value
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 0.0f};

    // Width over height: the pixel rectangle's unless set.
    float aspect() const;
    void SetAspect(float a) { aspect_ = a; }
    void ResetAspect() { aspect_.reset(); }

    // The target: a render texture, or the screen while none is set.
    const std::shared_ptr<RenderTexture>& targetTexture() const { return targetTexture_; }
    void SetTargetTexture(std::shared_ptr<RenderTexture> texture) { targetTexture_ = std::move(texture); }
    // Normalised viewport rectangle within the target (0..1).
    Rect rect{0, 0, 1, 1};
    // The renderer data the pipeline renders this camera with; none: the default renderer.
    std::shared_ptr<const RendererData> rendererData;
    // The viewport in target pixels.
    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    // The size of the whole target.
    int targetWidth() const;
    int targetHeight() const;

    Vector3 position() const;
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 cameraToWorldMatrix() const { return worldToCameraMatrix().inverse(); }
    // The camera's own projection: set explicitly, or built from its settings.
    Matrix4x4 projectionMatrix() const;
    void SetProjectionMatrix(const Matrix4x4& m) { projection_ = m; }
    void ResetProjectionMatrix() { projection_.reset(); }
    // The projection in the replaying device's form; flipped when the camera renders into a texture and
    // the device flips texture targets.
    Matrix4x4 deviceProjectionMatrix() const;
    bool projectionFlipped() const;

    // Clip space (GL form) of a world point: projection × view × (p, 1).
    Vector4 WorldToClip(Vector3 p) const { return projectionMatrix() * (worldToCameraMatrix() * Vector4(p, 1)); }

  private:
    std::optional<float> aspect_;
    std::optional<Matrix4x4> projection_;
    std::shared_ptr<RenderTexture> targetTexture_;
};

}  // namespace engine
