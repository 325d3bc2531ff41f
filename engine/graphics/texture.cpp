/*
 * Stores and converts texture pixels on the CPU and validates render target descriptors.
 * Single-pixel access checks readability, finds a clamped byte offset and converts between bytes
 * and 0..1 floats by format; the bulk calls loop over the single-pixel ones. Edits touch only the
 * working buffer until Apply copies it into a separate snapshot. Once Apply has made a texture
 * unreadable, further pixel calls and Apply itself throw.
 */
#include "engine/graphics/texture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>

namespace engine {

// fetch_add returns the value before the increment, so the first id is 1, and the atomic keeps ids
// distinct when several threads create resources at once.
int NextGraphicsInstanceId() {
    static std::atomic<int> next{1};
    return next.fetch_add(1);
}

const char* FilterModeName(FilterMode mode) {
    switch (mode) {
        case FilterMode::Point:
            return "Point";
        case FilterMode::Bilinear:
            return "Bilinear";
        case FilterMode::Trilinear:
            return "Trilinear";
    }
    // Reached only by a value cast from outside the enumerators. Leaving out a default label lets
    // the compiler warn when a new enumerator has no case.
    return "?";
}

const char* TextureFormatName(TextureFormat format) {
    switch (format) {
        case TextureFormat::Alpha8:
            return "Alpha8";
        case TextureFormat::R8:
            return "R8";
        case TextureFormat::RG16:
            return "RG16";
        case TextureFormat::RGB24:
            return "RGB24";
        case TextureFormat::RGBA32:
            return "RGBA32";
    }
    return "?";
}

// The number in a format name counts bits for the whole pixel, so RG16 is two 8-bit channels and
// takes 2 bytes. Allocation and Offset both rely on this value, so a new format must be added here
// as well as in GetPixel and SetPixel.
int BytesPerPixel(TextureFormat format) {
    switch (format) {
        case TextureFormat::Alpha8:
        case TextureFormat::R8:
            return 1;
        case TextureFormat::RG16:
            return 2;
        case TextureFormat::RGB24:
            return 3;
        case TextureFormat::RGBA32:
            return 4;
    }
    return 4;
}

namespace {
// Runs in the constructor bodies before any pixel buffer is allocated, so a negative side never
// turns into a huge size_t. The largest accepted texture, 16384 x 16384 at 4 bytes, needs 1 GiB.
void CheckSize(int width, int height) {
    if (width < 1 || height < 1 || width > Texture::kMaxSize || height > Texture::kMaxSize) {
        throw std::invalid_argument("texture size " + std::to_string(width) + "x" + std::to_string(height) +
                                    " is out of range");
    }
}
// Rounds to the nearest step instead of truncating, so a byte that went through ToFloat comes back
// unchanged. Values outside 0..1 saturate; 0.5 becomes 127.5 and rounds up to 128.
std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
float ToFloat(std::uint8_t v) {
    return static_cast<float>(v) / 255.0f;
}
}  // namespace

// Every texture draws its id here, before the derived constructor checks the size, so a rejected
// texture still uses one up.
Texture::Texture(std::string name, AssetType type, int width, int height)
    : Asset(std::move(name), type), width_(width), height_(height), instanceId_(NextGraphicsInstanceId()) {}

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain, bool linear, std::string name)
    : Texture(std::move(name), AssetType::Texture2D, width, height),
      format_(format),
      mipChain_(mipChain),
      linear_(linear) {
    CheckSize(width, height);
    pixels_ = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(width) *
                                                              static_cast<std::size_t>(height) *
                                                              static_cast<std::size_t>(BytesPerPixel(format)),
                                                          std::uint8_t{0});
}

Texture2D::Texture2D(int width, int height, TextureFormat format, std::vector<std::uint8_t> pixels,
                     std::string name)
    : Texture(std::move(name), AssetType::Texture2D, width, height),
      format_(format),
      mipChain_(false),
      linear_(false) {
    CheckSize(width, height);
    // Rows are packed without padding: a 2x2 RGB24 texture needs exactly 12 bytes. The size is
    // compared before the vector is moved into the shared buffer.
    const std::size_t expected = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                                 static_cast<std::size_t>(BytesPerPixel(format));
    if (pixels.size() != expected) throw std::invalid_argument("pixel data does not match the texture size");
    pixels_ = std::make_shared<std::vector<std::uint8_t>>(std::move(pixels));
}

// Halves the longer side, rounding down, until it reaches 1, counting level 0 too. A 256x64
// texture has 9 levels; a side of 5 goes 5, 2, 1 and gives 3.
int Texture2D::MipCount() const {
    int count = 1;
    for (int side = std::max(width(), height()); side > 1; side /= 2) ++count;
    return count;
}

void Texture2D::RequireReadable() const {
    if (!readable_) throw std::logic_error("texture '" + name() + "' is not readable");
}

// Clamping relies on both sides being at least 1, which the constructors enforce. In a 4x4 RGB24
// texture, (1, 2) gives (1 + 2 * 4) * 3 = 27, and (9, -1) clamps to (3, 0), byte 9.
std::size_t Texture2D::Offset(int x, int y) const {
    x = std::clamp(x, 0, width() - 1);
    y = std::clamp(y, 0, height() - 1);
    return (static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(width())) *
           static_cast<std::size_t>(BytesPerPixel(format_));
}

Color Texture2D::GetPixel(int x, int y) const {
    RequireReadable();
    const std::uint8_t* p = pixels_->data() + Offset(x, y);
    switch (format_) {
        case TextureFormat::Alpha8:
            return {1, 1, 1, ToFloat(p[0])};
        case TextureFormat::R8:
            return {ToFloat(p[0]), 0, 0, 1};
        case TextureFormat::RG16:
            return {ToFloat(p[0]), ToFloat(p[1]), 0, 1};
        case TextureFormat::RGB24:
            return {ToFloat(p[0]), ToFloat(p[1]), ToFloat(p[2]), 1};
        case TextureFormat::RGBA32:
            return {ToFloat(p[0]), ToFloat(p[1]), ToFloat(p[2]), ToFloat(p[3])};
    }
    return {};
}

// Channels the format lacks are dropped, not blended in: R8 keeps red alone and Alpha8 keeps alpha
// alone. Out-of-range coordinates overwrite the nearest edge pixel.
void Texture2D::SetPixel(int x, int y, Color color) {
    RequireReadable();
    std::uint8_t* p = pixels_->data() + Offset(x, y);
    switch (format_) {
        case TextureFormat::Alpha8:
            p[0] = ToByte(color.a);
            break;
        case TextureFormat::R8:
            p[0] = ToByte(color.r);
            break;
        case TextureFormat::RG16:
            p[0] = ToByte(color.r);
            p[1] = ToByte(color.g);
            break;
        case TextureFormat::RGB24:
            p[0] = ToByte(color.r);
            p[1] = ToByte(color.g);
            p[2] = ToByte(color.b);
            break;
        case TextureFormat::RGBA32:
            p[0] = ToByte(color.r);
            p[1] = ToByte(color.g);
            p[2] = ToByte(color.b);
            p[3] = ToByte(color.a);
            break;
    }
}

// Pixel (x, y) lands at index x + y * width, the order SetPixels32 reads, so the result can be
// passed straight back without loss. Missing channels are filled in by GetPixel: an R8 byte of 128
// becomes {128, 0, 0, 255}.
std::vector<Color32> Texture2D::GetPixels32() const {
    RequireReadable();
    std::vector<Color32> out;
    out.reserve(static_cast<std::size_t>(width()) * static_cast<std::size_t>(height()));
    for (int y = 0; y < height(); ++y) {
        for (int x = 0; x < width(); ++x) {
            const Color c = GetPixel(x, y);
            out.push_back(Color32{ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)});
        }
    }
    return out;
}

void Texture2D::SetPixels32(const std::vector<Color32>& colors) {
    RequireReadable();
    // Checked before the first write, so a wrong count leaves the pixels untouched.
    if (colors.size() != static_cast<std::size_t>(width()) * static_cast<std::size_t>(height())) {
        throw std::invalid_argument("SetPixels32 needs one colour per pixel");
    }
    std::size_t i = 0;
    for (int y = 0; y < height(); ++y) {
        for (int x = 0; x < width(); ++x, ++i) {
            const Color32 c = colors[i];
            SetPixel(x, y, Color{ToFloat(c.r), ToFloat(c.g), ToFloat(c.b), ToFloat(c.a)});
        }
    }
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable) {
    // Also stops a second Apply after the pixels were dropped, which would otherwise replace the
    // snapshot with an empty one.
    RequireReadable();
    // A new vector each time, rather than overwriting the old one, so anyone holding an earlier
    // uploadedPixels() still sees the bytes of that upload.
    uploaded_ = std::make_shared<const std::vector<std::uint8_t>>(*pixels_);
    ++uploadCount_;
    // True only when the caller asks for mipmaps and the texture has a chain. This just records
    // the request; no mip pixels are computed here.
    lastUploadMips_ = updateMipmaps && mipChain_;
    // Must follow the copy above, since it discards the source. Nothing in this class turns
    // readable_ back on.
    if (makeNoLongerReadable) {
        readable_ = false;
        // A new empty buffer: whoever still shares the old one keeps it.
        pixels_ = std::make_shared<std::vector<std::uint8_t>>();
    }
}

// Swaps in an empty buffer rather than null, because pixels_ is dereferenced without a null check.
// Holders of the old buffer or of the snapshot keep theirs alive.
void Texture2D::ReleaseContent() {
    pixels_ = std::make_shared<std::vector<std::uint8_t>>();
    uploaded_.reset();
}

const char* RenderTextureFormatName(RenderTextureFormat format) {
    switch (format) {
        case RenderTextureFormat::Default:
            return "Default";
        case RenderTextureFormat::ARGB32:
            return "ARGB32";
        case RenderTextureFormat::RGBA8:
            return "RGBA8";
        case RenderTextureFormat::R8:
            return "R8";
        case RenderTextureFormat::RG16:
            return "RG16";
        case RenderTextureFormat::A2B10G10R10:
            return "A2B10G10R10";
        case RenderTextureFormat::Depth:
            return "Depth";
    }
    return "?";
}

// Works on a copy and changes only Default, so a 256x256 Default descriptor resolves equal to a
// 256x256 ARGB32 one, while RGBA8 stays distinct from ARGB32.
RenderTextureDescriptor RenderTextureDescriptor::Resolved() const {
    RenderTextureDescriptor d = *this;
    if (d.colorFormat == RenderTextureFormat::Default) d.colorFormat = RenderTextureFormat::ARGB32;
    return d;
}

// Stores the resolved descriptor, so format() never reports Default.
RenderTexture::RenderTexture(const RenderTextureDescriptor& descriptor, std::string name)
    : Texture(std::move(name), AssetType::RenderTexture, descriptor.width, descriptor.height),
      descriptor_(descriptor.Resolved()) {
    CheckSize(descriptor.width, descriptor.height);
    // Copies the descriptor's filter into the base class, where filterMode() reads it. A later
    // SetFilterMode does not change descriptor().
    SetFilterMode(descriptor.filterMode);
    const int depth = descriptor.depthBufferBits;
    if (depth != 0 && depth != 16 && depth != 24 && depth != 32)
        throw std::invalid_argument("depth buffer bits must be 0, 16, 24 or 32");
    // Depth is already known to be 0, 16, 24 or 32, so an 8-bit stencil passes with 24 or 32 and
    // throws with 0 or 16.
    if (descriptor.stencilBits != 0 && (descriptor.stencilBits != 8 || depth < 24))
        throw std::invalid_argument("a stencil needs 8 bits and a depth buffer of 24 bits or more");
    if (descriptor.msaaSamples < 1) throw std::invalid_argument("msaa samples must be at least 1");
}

}  // namespace engine
