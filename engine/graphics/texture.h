// Textures of the render layer: CPU-side 2D textures with pixels, render targets and their descriptors.
//
// A Texture2D keeps its level-0 pixels on the CPU (row 0 is the bottom row: pixel (x, y) lies at byte
// (x + y * width) * bytes per pixel). Apply() hands the pixels to the graphics device: it takes a copy,
// which replays read, and counts the upload. A RenderTexture has no CPU pixels; what is drawn into it
// exists only in a replay.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/asset_bundle.h"
#include "engine/math/color.h"

namespace engine {

// A process-wide id for every graphics resource (textures, meshes, shaders, materials); never 0.
int NextGraphicsInstanceId();

enum class FilterMode { Point, Bilinear, Trilinear };
const char* FilterModeName(FilterMode mode);

// CPU pixel formats of a Texture2D.
enum class TextureFormat { Alpha8, R8, RG16, RGB24, RGBA32 };
const char* TextureFormatName(TextureFormat format);
int BytesPerPixel(TextureFormat format);

class Texture : public Asset {
  public:
    // The largest side a texture may have.
    static constexpr int kMaxSize = 16384;

    int width() const { return width_; }
    int height() const { return height_; }
    FilterMode filterMode() const { return filterMode_; }
    void SetFilterMode(FilterMode mode) { filterMode_ = mode; }
    int instanceId() const { return instanceId_; }

  protected:
    Texture(std::string name, AssetType type, int width, int height);

  private:
    int width_;
    int height_;
    FilterMode filterMode_ = FilterMode::Bilinear;
    int instanceId_;
};

class Texture2D : public Texture {
  public:
    // Throws std::invalid_argument for a side below 1 or above kMaxSize. The pixels start zeroed.
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = false,
              bool linear = false, std::string name = {});
    // Takes pixels already laid out for the format; throws when their size does not match.
    Texture2D(int width, int height, TextureFormat format, std::vector<std::uint8_t> pixels, std::string name);

    TextureFormat format() const { return format_; }
    int mipmapCount() const { return mipChain_ ? MipCount() : 1; }
    bool linear() const { return linear_; }
    bool isReadable() const { return readable_; }

    // The level-0 pixel bytes; job workers may read or write them while the main thread leaves them be.
    std::vector<std::uint8_t>& GetRawTextureData() { return *pixels_; }
    const std::vector<std::uint8_t>& GetRawTextureData() const { return *pixels_; }
    // The same bytes, shared: a job that holds them keeps them alive even when the texture drops its
    // pixels meanwhile (destroyed, or made unreadable), so it never writes into freed memory.
    const std::shared_ptr<std::vector<std::uint8_t>>& SharedRawTextureData() { return pixels_; }

    // Pixels as colours (0..1); a channel the format lacks reads as 1 for alpha and 0 otherwise (Alpha8
    // reads as white with its alpha). Out-of-range coordinates are clamped to the edge.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color color);
    std::vector<Color32> GetPixels32() const;
    // Throws when the count is not width * height.
    void SetPixels32(const std::vector<Color32>& colors);

    // Hands the pixels to the graphics device. makeNoLongerReadable drops the CPU copy afterwards.
    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
    int uploadCount() const { return uploadCount_; }
    bool lastUploadUpdatedMipmaps() const { return lastUploadMips_; }
    // The pixels as of the last Apply (null before the first): what the device holds.
    std::shared_ptr<const std::vector<std::uint8_t>> uploadedPixels() const { return uploaded_; }

  protected:
    void ReleaseContent() override;

  private:
    int MipCount() const;
    void RequireReadable() const;
    std::size_t Offset(int x, int y) const;

    TextureFormat format_;
    bool mipChain_;
    bool linear_;
    bool readable_ = true;
    std::shared_ptr<std::vector<std::uint8_t>> pixels_;  // never null
    std::shared_ptr<const std::vector<std::uint8_t>> uploaded_;
    int uploadCount_ = 0;
    bool lastUploadMips_ = false;
};

// Colour formats of render targets. Default is the pipeline's default colour format (ARGB32).
enum class RenderTextureFormat { Default, ARGB32, RGBA8, R8, RG16, A2B10G10R10, Depth };
const char* RenderTextureFormatName(RenderTextureFormat format);

struct RenderTextureDescriptor {
    int width = 0;
    int height = 0;
    RenderTextureFormat colorFormat = RenderTextureFormat::ARGB32;
    int depthBufferBits = 0;  // 0, 16, 24 or 32
    int stencilBits = 0;      // 0 or 8 (8 only with a depth buffer of 24 or more bits)
    FilterMode filterMode = FilterMode::Bilinear;
    int msaaSamples = 1;

    RenderTextureDescriptor() = default;
    RenderTextureDescriptor(int w, int h, RenderTextureFormat format = RenderTextureFormat::ARGB32,
                            int depthBits = 0)
        : width(w), height(h), colorFormat(format), depthBufferBits(depthBits) {}

    // The concrete format (Default resolved), so two descriptors that mean the same compare equal.
    RenderTextureDescriptor Resolved() const;
    friend bool operator==(const RenderTextureDescriptor&, const RenderTextureDescriptor&) = default;
};

class RenderTexture : public Texture {
  public:
    // Throws std::invalid_argument for a bad size, depth bit count or stencil without depth.
    explicit RenderTexture(const RenderTextureDescriptor& descriptor, std::string name = {});
    const RenderTextureDescriptor& descriptor() const { return descriptor_; }
    RenderTextureFormat format() const { return descriptor_.colorFormat; }

  private:
    RenderTextureDescriptor descriptor_;
};

}  // namespace engine
