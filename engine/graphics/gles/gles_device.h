// The OpenGL ES 3 device: an EGL display and context with no window (Mesa's surfaceless platform,
// or a pbuffer on the default display), made current on the thread that opens it.
#pragma once

#include <stdexcept>
#include <string>

namespace engine::gles {

// A failure of the GL backend: a missing display or extension, a shader that does not compile, a
// texture or target the backend cannot make. The text says what is missing or wrong.
class GlesError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What the opened context offers.
struct GlesCaps {
    std::string version;   // GL_VERSION
    std::string renderer;  // GL_RENDERER
    int maxTextureSize = 0;
    int maxRenderbufferSize = 0;
    bool clipControl = false;  // EXT_clip_control: upper-left origin and [0, 1] depth
};

class GlesDevice {
  public:
    // Opens a display and an OpenGL ES 3 context and makes it current. Throws GlesError naming what is
    // missing (no EGL display, no ES 3 configuration, no context) when none is usable.
    GlesDevice();
    ~GlesDevice();
    GlesDevice(const GlesDevice&) = delete;
    GlesDevice& operator=(const GlesDevice&) = delete;

    const GlesCaps& caps() const { return caps_; }

    // Sets the clip convention of later draws: GL's own (lower-left origin, depth in [-1, 1]) or the
    // upper-left origin with depth in [0, 1]. Throws GlesError for the latter without EXT_clip_control.
    void SetUpperLeftClip(bool upperLeft);
    bool upperLeftClip() const { return upperLeft_; }

    // Waits until every command issued so far has run.
    void Finish();

  private:
    void* display_ = nullptr;
    void* context_ = nullptr;
    void* surface_ = nullptr;
    void* clipControl_ = nullptr;
    bool upperLeft_ = false;
    GlesCaps caps_;
};

// Throws GlesError with `what` and the pending GL error code, if any is pending.
void CheckGl(const char* what);

// The bindings a draw relies on (draw and read framebuffers, renderbuffer, the active texture unit
// and its 2D texture, program, vertex array, array buffer), taken when made and put back when gone:
// making or filling a GL object halfway through binding a draw leaves the draw as it was.
class KeptBindings {
  public:
    KeptBindings();
    ~KeptBindings();
    KeptBindings(const KeptBindings&) = delete;
    KeptBindings& operator=(const KeptBindings&) = delete;

  private:
    int drawFramebuffer_, readFramebuffer_, renderbuffer_;
    int activeTexture_, texture_;
    int program_, vertexArray_, arrayBuffer_;
};

}  // namespace engine::gles
