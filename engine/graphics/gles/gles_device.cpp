/*
 * Opens a windowless EGL display with an OpenGL ES 3 context, makes it current on the calling
 * thread and reads what the context offers. The constructor goes through display, configuration,
 * context and, where needed, surface in that order, and throws with the earlier steps undone when
 * one fails. Besides the device there is a check that turns pending GL errors into an exception,
 * and a guard that reads bindings when built and restores them when destroyed. GL calls go to the
 * context current on the thread, so GL objects must be deleted before the device is.
 */
#include "engine/graphics/gles/gles_device.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>

namespace engine::gles {

namespace {

constexpr GLenum kLowerLeft = 0x8CA1;  // GL_LOWER_LEFT_EXT
constexpr GLenum kUpperLeft = 0x8CA2;  // GL_UPPER_LEFT_EXT
constexpr GLenum kNegativeOneToOne = 0x935E;
constexpr GLenum kZeroToOne = 0x935F;
using ClipControlFn = void (*)(GLenum origin, GLenum depth);

// eglGetError reports on the latest EGL call of this thread and resets the code as it is read, so
// the text describes whichever EGL call ran just before.
std::string EglErrorText() {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "EGL error 0x%04x", static_cast<unsigned>(eglGetError()));
    return buffer;
}

// Matches whole names in a space-separated list. Looking for "EGL_A" in "EGL_A_b EGL_A", the first
// hit is followed by '_' and passed over, and the second ends the string and counts. A null list,
// which EGL returns when the query fails, holds nothing.
bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    }
    return false;
}

// The surfaceless platform needs no window system; a default display (X or Wayland) serves too,
// through a 1x1 pbuffer, when a machine has one and not the other.
EGLDisplay OpenDisplay(std::string& tried) {
    // Client extensions are queried without a display, since they decide which kind of display to
    // ask for.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) {
            EGLDisplay display =
                getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            // A display handle alone proves little: only eglInitialize shows that a driver works,
            // so a failure here falls through to the default display.
            if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) return display;
            tried += "the surfaceless platform (" + EglErrorText() + "); ";
        }
    } else {
        tried += "the surfaceless platform (EGL_MESA_platform_surfaceless missing); ";
    }
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) return display;
    tried += "the default display (" + EglErrorText() + ")";
    return EGL_NO_DISPLAY;
}

// Keeps the driver libraries EGL loaded for the display (Mesa's gallium driver and its LLVM) in the
// process after eglTerminate: the next device of the run does not load them again, and what they
// keep for the process's life stays attributed to them (the leak checker's suppressions name them).
void PinDriverLibraries() {
    std::vector<std::string> names;
    // Names are copied during the walk and opened after it, so the list of loaded libraries is not
    // touched from inside the callback. Returning 0 keeps the walk going.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("gallium") != std::string::npos || name.find("_dri.so") != std::string::npos ||
                name.find("libLLVM") != std::string::npos || name.find("libEGL_mesa") != std::string::npos)
                static_cast<std::vector<std::string>*>(out)->push_back(name);
            return 0;
        },
        &names);
    // RTLD_NOLOAD finds only what is already loaded, and RTLD_NODELETE then marks it as never to
    // be unloaded. The handles are deliberately not closed.
    for (const auto& name : names) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace

GlesDevice::GlesDevice() {
    std::string tried;
    EGLDisplay display = OpenDisplay(tried);
    if (display == EGL_NO_DISPLAY)
        throw GlesError("no usable EGL display for OpenGL ES 3: tried " + tried +
                        "; install libegl-mesa0 and libgl1-mesa-dri");
    display_ = display;
    // A constructor that throws gets no destructor call, so the display is terminated here. Steps
    // that fail after the context exists destroy it themselves before calling this.
    auto fail = [&](const std::string& what) {
        eglTerminate(display);
        display_ = nullptr;
        throw GlesError(what);
    };
    // The drivers are loaded once the display is initialized, and pinning them now comes before
    // any failure below can terminate it.
    PinDriverLibraries();
    if (!eglBindAPI(EGL_OPENGL_ES_API)) fail("EGL cannot bind the OpenGL ES API: " + EglErrorText());
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig succeeds even when nothing matches, so the count is tested too.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count == 0)
        fail("the EGL display offers no OpenGL ES 3 configuration");
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) fail("cannot create an OpenGL ES 3 context: " + EglErrorText());
    context_ = context;
    EGLSurface surface = EGL_NO_SURFACE;
    // Without this extension a context cannot be made current without a surface, hence the 1x1
    // pbuffer, which the configuration asked for above allows.
    if (!HasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
        const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, pbufferAttributes);
        if (surface == EGL_NO_SURFACE) {
            eglDestroyContext(display, context);
            context_ = nullptr;
            fail("cannot create an EGL pbuffer surface: " + EglErrorText());
        }
        surface_ = surface;
    }
    if (!eglMakeCurrent(display, surface, surface, context)) {
        if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
        eglDestroyContext(display, context);
        surface_ = context_ = nullptr;
        fail("cannot make the OpenGL ES 3 context current: " + EglErrorText());
    }
    caps_.version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    caps_.renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &caps_.maxTextureSize);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &caps_.maxRenderbufferSize);
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (HasExtension(extensions, "GL_EXT_clip_control")) {
        // The extension list is checked first because eglGetProcAddress may return a non-null
        // pointer for a function the context does not support.
        clipControl_ = reinterpret_cast<void*>(eglGetProcAddress("glClipControlEXT"));
        caps_.clipControl = clipControl_ != nullptr;
    }
}

GlesDevice::~GlesDevice() {
    if (!display_) return;
    EGLDisplay display = display_;
    // A context that is still current is only marked for deletion, so it is released from the
    // thread before being destroyed.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface_) eglDestroySurface(display, surface_);
    if (context_) eglDestroyContext(display, context_);
    eglTerminate(display);
    eglReleaseThread();
}

void GlesDevice::SetUpperLeftClip(bool upperLeft) {
    // The flag starts false, as GL's own convention does. Asking for that convention on a context
    // without the extension therefore returns here and does not throw.
    if (upperLeft == upperLeft_) return;
    if (!caps_.clipControl)
        throw GlesError("the upper-left clip convention needs GL_EXT_clip_control, which this context lacks");
    reinterpret_cast<ClipControlFn>(clipControl_)(upperLeft ? kUpperLeft : kLowerLeft,
                                                  upperLeft ? kZeroToOne : kNegativeOneToOne);
    upperLeft_ = upperLeft;
}

void GlesDevice::Finish() {
    glFinish();
}

void CheckGl(const char* what) {
    GLenum error = glGetError();
    if (error == GL_NO_ERROR) return;
    // GL can hold several error flags. The first is reported and the others are drained, so that
    // they are not blamed on a later call.
    while (glGetError() != GL_NO_ERROR) {
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "GL error 0x%04x", error);
    throw GlesError(std::string(what) + ": " + buffer);
}

namespace {
GLint Bound(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}
}  // namespace

KeptBindings::KeptBindings()
    : drawFramebuffer_(Bound(GL_DRAW_FRAMEBUFFER_BINDING)),
      readFramebuffer_(Bound(GL_READ_FRAMEBUFFER_BINDING)),
      renderbuffer_(Bound(GL_RENDERBUFFER_BINDING)),
      activeTexture_(Bound(GL_ACTIVE_TEXTURE)),
      texture_(Bound(GL_TEXTURE_BINDING_2D)),
      program_(Bound(GL_CURRENT_PROGRAM)),
      vertexArray_(Bound(GL_VERTEX_ARRAY_BINDING)),
      arrayBuffer_(Bound(GL_ARRAY_BUFFER_BINDING)) {}

// Only what changed is bound again: a program deleted while in use keeps its name only while it is
// in use, so binding it again after another took its place would be an error.
KeptBindings::~KeptBindings() {
    auto name = [](int value) { return static_cast<GLuint>(value); };
    if (Bound(GL_DRAW_FRAMEBUFFER_BINDING) != drawFramebuffer_)
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, name(drawFramebuffer_));
    if (Bound(GL_READ_FRAMEBUFFER_BINDING) != readFramebuffer_)
        glBindFramebuffer(GL_READ_FRAMEBUFFER, name(readFramebuffer_));
    if (Bound(GL_RENDERBUFFER_BINDING) != renderbuffer_)
        glBindRenderbuffer(GL_RENDERBUFFER, name(renderbuffer_));
    // The unit goes back before the texture, because the 2D binding belongs to the active unit:
    // the other way round, the texture would land in whichever unit was left active.
    if (Bound(GL_ACTIVE_TEXTURE) != activeTexture_) glActiveTexture(static_cast<GLenum>(activeTexture_));
    if (Bound(GL_TEXTURE_BINDING_2D) != texture_) glBindTexture(GL_TEXTURE_2D, name(texture_));
    if (Bound(GL_CURRENT_PROGRAM) != program_) glUseProgram(glIsProgram(name(program_)) ? name(program_) : 0);
    if (Bound(GL_VERTEX_ARRAY_BINDING) != vertexArray_) glBindVertexArray(name(vertexArray_));
    if (Bound(GL_ARRAY_BUFFER_BINDING) != arrayBuffer_) glBindBuffer(GL_ARRAY_BUFFER, name(arrayBuffer_));
}

}  // namespace engine::gles
