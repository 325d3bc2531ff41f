// GL textures, render targets (a framebuffer with a colour texture and a depth/stencil buffer) and
// the pixel formats the backend offers for them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine::gles {

// How a recorded pixel format is stored in GL.
struct GlFormat {
    const char* name;
    unsigned internalFormat;
    unsigned format;  // of CPU pixels handed to an upload
    unsigned type;
    int bytesPerPixel;  // of CPU pixels
    bool alphaOnly;     // a single channel read as alpha (swizzled)
};

// The backend's formats by name: "R8", "RG16" (two 8-bit channels), "RGBA32" / "RGBA8" / "ARGB32"
// (8-bit RGBA), "RGB24", "Alpha8", "A2B10G10R10". Null for a format the backend lacks.
const GlFormat* FindFormat(std::string_view name);

// Depth/stencil buffer bits of a target: 0, 16, 24 (depth only) or 24 with stencil (32).
struct GlDepth {
    int depthBits = 0;
    bool stencil = false;
};

class GlTexture {
  public:
    // An empty texture of the format and size, its coordinates clamped to the edge or repeating; throws
    // GlesError for a size outside 1..the device limit. pixels (bottom row first, tightly packed in the
    // format's CPU layout) may be null.
    GlTexture(const GlFormat& format, int width, int height, const void* pixels, bool bilinear,
              bool repeat = false);
    ~GlTexture();
    GlTexture(const GlTexture&) = delete;
    GlTexture& operator=(const GlTexture&) = delete;

    // Replaces every pixel (same size and format as made). Making a texture or a target, and
    // uploading, leave every binding as it was (see KeptBindings).
    void Upload(const void* pixels);

    unsigned id() const { return id_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const GlFormat& format() const { return *format_; }

  private:
    void Write(const void* pixels);  // into the bound texture

    const GlFormat* format_;
    int width_, height_;
    unsigned id_ = 0;
};

class GlRenderTarget {
  public:
    // A framebuffer with a colour texture of the format (none when format is null) and the depth
    // buffer asked for. Throws GlesError for a bad size or an incomplete framebuffer.
    GlRenderTarget(const GlFormat* format, int width, int height, GlDepth depth, bool bilinear);
    ~GlRenderTarget();
    GlRenderTarget(const GlRenderTarget&) = delete;
    GlRenderTarget& operator=(const GlRenderTarget&) = delete;

    unsigned framebuffer() const { return framebuffer_; }
    GlTexture* colour() const { return colour_.get(); }
    int width() const { return width_; }
    int height() const { return height_; }
    GlDepth depth() const { return depth_; }

  private:
    std::unique_ptr<GlTexture> colour_;
    int width_, height_;
    GlDepth depth_;
    unsigned framebuffer_ = 0;
    unsigned depthBuffer_ = 0;
};

// Throws GlesError unless 1 <= width, height <= the device's texture size limit.
void CheckTextureSize(std::string_view what, int width, int height);

}  // namespace engine::gles
