// PNG through libpng's simplified interface. Rows are stored bottom first in a Texture2D and top first
// in a PNG, so both directions read or write with a negative row stride.
#include <png.h>

#include <cstring>
#include <stdexcept>

#include "engine/graphics/graphics_assets.h"

namespace engine {
namespace {

struct Image {
    png_image image;
    Image() {
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
    }
    ~Image() { png_image_free(&image); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
};

std::runtime_error Failure(const char* what, const png_image& image) {
    return std::runtime_error(std::string(what) + ": " + image.message);
}

}  // namespace

std::shared_ptr<Texture2D> DecodePng(const std::uint8_t* data, std::size_t size, std::string name,
                                     std::int64_t maxPixelBytes) {
    Image png;
    if (!png_image_begin_read_from_memory(&png.image, data, size)) throw Failure("not a PNG", png.image);
    const std::int64_t width = png.image.width;
    const std::int64_t height = png.image.height;
    if (width < 1 || height < 1 || width > Texture::kMaxSize || height > Texture::kMaxSize ||
        width * height > kMaxPngPixels) {
        throw std::runtime_error("PNG of " + std::to_string(width) + "x" + std::to_string(height) +
                                 " is larger than a texture may be");
    }
    // begin_read reports the file's own format; it decides the texture format.
    const png_uint_32 own = png.image.format;
    TextureFormat format = TextureFormat::RGBA32;
    png.image.format = PNG_FORMAT_RGBA;
    if ((own & (PNG_FORMAT_FLAG_COLORMAP | PNG_FORMAT_FLAG_ALPHA)) == 0) {
        const bool colour = (own & PNG_FORMAT_FLAG_COLOR) != 0;
        format = colour ? TextureFormat::RGB24 : TextureFormat::R8;
        png.image.format = colour ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
    }
    const std::size_t stride = static_cast<std::size_t>(PNG_IMAGE_ROW_STRIDE(png.image));
    const std::size_t bytes = PNG_IMAGE_BUFFER_SIZE(png.image, stride);
    if (static_cast<std::int64_t>(bytes) > maxPixelBytes) {
        throw std::runtime_error("PNG of " + std::to_string(width) + "x" + std::to_string(height) +
                                 " decodes to more than the bundle may inflate to");
    }
    std::vector<std::uint8_t> pixels(bytes);
    // A negative stride writes the first (top) PNG row last: bottom row first, as textures keep them.
    if (!png_image_finish_read(&png.image, nullptr, pixels.data(), -static_cast<png_int_32>(stride), nullptr)) {
        throw Failure("damaged PNG", png.image);
    }
    auto texture = std::make_shared<Texture2D>(static_cast<int>(width), static_cast<int>(height), format,
                                               std::move(pixels), std::move(name));
    texture->Apply(false, false);
    return texture;
}

std::vector<std::uint8_t> EncodePng(const Texture2D& texture) {
    if (!texture.isReadable()) throw std::logic_error("texture '" + texture.name() + "' is not readable");
    Image png;
    png.image.width = static_cast<png_uint_32>(texture.width());
    png.image.height = static_cast<png_uint_32>(texture.height());
    const auto& raw = texture.GetRawTextureData();
    std::vector<std::uint8_t> converted;
    const std::uint8_t* rows = raw.data();
    switch (texture.format()) {
        case TextureFormat::R8:
            png.image.format = PNG_FORMAT_GRAY;
            break;
        case TextureFormat::RGB24:
            png.image.format = PNG_FORMAT_RGB;
            break;
        case TextureFormat::RGBA32:
            png.image.format = PNG_FORMAT_RGBA;
            break;
        case TextureFormat::Alpha8:
        case TextureFormat::RG16: {
            // Alpha8 reads as white with its alpha, RG16 as red and green with no blue.
            png.image.format = PNG_FORMAT_RGBA;
            converted.reserve(raw.size() * 4);
            for (const Color32 c : texture.GetPixels32()) converted.insert(converted.end(), {c.r, c.g, c.b, c.a});
            rows = converted.data();
            break;
        }
    }
    const png_int_32 stride = static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(png.image));
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(png.image, size, 0, rows, -stride, nullptr))
        throw Failure("cannot encode PNG", png.image);
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&png.image, out.data(), &size, 0, rows, -stride, nullptr))
        throw Failure("cannot encode PNG", png.image);
    out.resize(size);
    return out;
}

}  // namespace engine
