// GraphicsDevice: what the render layer needs to know of the device that replays its frames: its clip
// conventions, for the device form of projections.
#pragma once

#include "engine/math/matrix4x4.h"

namespace engine {

class GraphicsDevice {
  public:
    // GL until a replaying device says otherwise.
    static ClipConvention clipConvention();
    static void SetClipConvention(ClipConvention convention);
    // A camera's own (GL-form) projection in the device's form; renderIntoTexture applies the device's
    // vertical flip of texture targets.
    static Matrix4x4 GPUProjectionMatrix(const Matrix4x4& projection, bool renderIntoTexture) {
        return Matrix4x4::DeviceProjection(projection, renderIntoTexture, clipConvention());
    }
};

}  // namespace engine
