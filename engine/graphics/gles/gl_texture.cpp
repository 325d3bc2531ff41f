/*
 * Creates the GL textures and framebuffers that drawing reads from and writes to. Format names are
 * looked up in a static table, whose entries then drive storage, upload and channel mapping. A
 * render target owns a GlTexture for its colour, if it has one, and a renderbuffer for depth and
 * stencil. Sizes are checked before any GL object is created, and constructors that fail later
 * delete what they made themselves.
 */
#include "engine/graphics/gles/gl_texture.h"

#include <GLES3/gl3.h>

#include <memory>

#include "engine/graphics/gles/gles_device.h"

namespace engine::gles {

namespace {

// Several names may share one layout: ARGB32 is stored with red first, just like RGBA32. The table
// is static, so pointers to its entries stay valid.
constexpr GlFormat kFormats[] = {
    {"R8", GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, false},
    {"RG16", GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2, false},
    {"RGBA32", GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, false},
    {"RGBA8", GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, false},
    {"ARGB32", GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, false},
    {"RGB24", GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, 3, false},
    {"Alpha8", GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, true},
    {"A2B10G10R10", GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, 4, false},
};

}  // namespace

// Names are matched exactly, case included, and an unlisted one gives null.
const GlFormat* FindFormat(std::string_view name) {
    for (const auto& f : kFormats)
        if (name == f.name) return &f;
    return nullptr;
}

// Needs a current GL context for the limit. Where that is 4096, 4096x1 passes, while 4097x1 and
// 0x16 throw.
void CheckTextureSize(std::string_view what, int width, int height) {
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    if (width < 1 || height < 1 || width > limit || height > limit)
        throw GlesError(std::string(what) + " of " + std::to_string(width) + "x" + std::to_string(height) +
                        " pixels: each side must be 1 to " + std::to_string(limit));
}

// Keeps the address of the format, so the format must outlive the texture. With null pixels the
// contents are undefined until something is uploaded or drawn.
GlTexture::GlTexture(const GlFormat& format, int width, int height, const void* pixels, bool bilinear,
                     bool repeat)
    : format_(&format), width_(width), height_(height) {
    CheckTextureSize(std::string("a ") + format.name + " texture", width, height);
    KeptBindings kept;
    glGenTextures(1, &id_);
    glBindTexture(GL_TEXTURE_2D, id_);
    // Storage is immutable with a single level, so later uploads must have the same size, and the
    // filters below must not ask for mipmaps.
    glTexStorage2D(GL_TEXTURE_2D, 1, format.internalFormat, width, height);
    GLint filter = bilinear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // The single channel is stored as red and read back as alpha: a byte of 128 samples as (0, 0,
    // 0, 0.502).
    if (format.alphaOnly) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ZERO);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ZERO);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ZERO);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
    }
    if (pixels) Write(pixels);
    try {
        CheckGl("making a texture");
    } catch (...) {
        glDeleteTextures(1, &id_);
        throw;
    }
}

GlTexture::~GlTexture() {
    glDeleteTextures(1, &id_);
}

void GlTexture::Upload(const void* pixels) {
    KeptBindings kept;
    glBindTexture(GL_TEXTURE_2D, id_);
    Write(pixels);
}

// Expects the texture to be bound already, as both callers arrange.
void GlTexture::Write(const void* pixels) {
    // Rows are tightly packed. An RGB24 texture 3 pixels wide has 9-byte rows, but GL's default
    // alignment of 4 would step 12 bytes and skew the image.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, format_->format, format_->type, pixels);
}

// A null format makes a target without colour.
GlRenderTarget::GlRenderTarget(const GlFormat* format, int width, int height, GlDepth depth, bool bilinear)
    : width_(width), height_(height), depth_(depth) {
    CheckTextureSize("a render target", width, height);
    KeptBindings kept;
    // Made before the framebuffer exists, so a throw from the texture leaves no framebuffer to
    // clean up.
    std::unique_ptr<GlTexture> colour;
    if (format) colour = std::make_unique<GlTexture>(*format, width, height, nullptr, bilinear);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    if (colour) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour->id(), 0);
    } else {
        GLenum none = GL_NONE;
        // With nothing to hold colour, drawing and reading it are turned off; the framebuffer
        // object remembers both settings.
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
    }
    if (depth.depthBits > 0 || depth.stencil) {
        // A stencil forces the combined 24/8 format whatever depthBits says. Otherwise 16 bits or
        // fewer give 16, and more, 32 included, give 24.
        GLenum internal = depth.stencil           ? GL_DEPTH24_STENCIL8
                          : depth.depthBits <= 16 ? GL_DEPTH_COMPONENT16
                                                  : GL_DEPTH_COMPONENT24;
        glGenRenderbuffers(1, &depthBuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
        glRenderbufferStorage(GL_RENDERBUFFER, internal, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER,
                                  depth.stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                  GL_RENDERBUFFER, depthBuffer_);
    }
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        // The destructor will not run after this throw, so both objects are deleted here; the
        // colour texture goes with its unique_ptr.
        glDeleteFramebuffers(1, &framebuffer_);
        if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "0x%04x", status);
        throw GlesError(std::string("a render target of ") + (format ? format->name : "no colour") +
                        " is not complete (" + buffer + ")");
    }
    colour_ = std::move(colour);
}

GlRenderTarget::~GlRenderTarget() {
    glDeleteFramebuffers(1, &framebuffer_);
    if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
}

}  // namespace engine::gles
