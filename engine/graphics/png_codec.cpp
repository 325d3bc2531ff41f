// PNG through libpng's simplified interface. Bottom-first rows are read and written with a negative
// row stride, so no copy is flipped by hand.
#include "engine/graphics/png_codec.h"

#include <png.h>

#include <cstring>
#include <stdexcept>

namespace engine {
namespace {

// Holds libpng's control structure so that it is freed on every way out, a throw included. Copying
// is off because two copies would both free the same libpng state.
struct Image {
    png_image image;
    Image() {
        std::memset(&image, 0, sizeof image);
        // libpng refuses a structure whose version field differs from its own, so this follows the
        // zeroing and comes before any read or write call.
        image.version = PNG_IMAGE_VERSION;
    }
    ~Image() { png_image_free(&image); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
};

// The message is copied into the exception, so it outlives the png_image it came from, which is
// destroyed as the throw leaves the caller.
std::runtime_error Failure(const char* what, const png_image& image) {
    return std::runtime_error(std::string(what) + ": " + image.message);
}

// libpng's format for one of the three 8-bit formats; 0 for any other.
png_uint_32 PngFormatOf(TextureFormat format) {
    switch (format) {
        case TextureFormat::R8:
            return PNG_FORMAT_GRAY;
        case TextureFormat::RGB24:
            return PNG_FORMAT_RGB;
        case TextureFormat::RGBA32:
            return PNG_FORMAT_RGBA;
        default:
            return 0;
    }
}

// Callers ask this first because PNG_FORMAT_GRAY is itself 0: the result of PngFormatOf cannot
// tell R8 from a format it does not support.
bool Encodable(TextureFormat format) {
    return format == TextureFormat::R8 || format == TextureFormat::RGB24 || format == TextureFormat::RGBA32;
}

// A negative stride tells libpng that the buffer starts with the bottom row; the pointer passed
// with it is still the start of the buffer. RGB24 at width 5 has a stride of 15, so BottomFirst
// gives -15.
png_int_32 Signed(std::size_t stride, PngRows rows) {
    const auto s = static_cast<png_int_32>(stride);
    return rows == PngRows::BottomFirst ? -s : s;
}

}  // namespace

std::vector<std::uint8_t> EncodePngPixels(int width, int height, TextureFormat format,
                                          const std::uint8_t* pixels, PngRows rows) {
    if (!Encodable(format))
        throw std::invalid_argument(std::string("PNG cannot hold ") + TextureFormatName(format) + " pixels");
    if (width < 1 || height < 1 || width > Texture::kMaxSize || height > Texture::kMaxSize)
        throw std::invalid_argument("PNG of " + std::to_string(width) + "x" + std::to_string(height));
    Image png;
    png.image.width = static_cast<png_uint_32>(width);
    png.image.height = static_cast<png_uint_32>(height);
    png.image.format = PngFormatOf(format);
    // The macro reads the width and format set above, so it must come after them. Rows are packed
    // without padding: 5 RGBA32 pixels take 20 bytes.
    const png_int_32 stride = Signed(PNG_IMAGE_ROW_STRIDE(png.image), rows);
    png_alloc_size_t size = 0;
    // Encoding runs twice: this call only measures the output, the next one fills a buffer of that
    // size. Both need the same arguments, or the size would not fit.
    if (!png_image_write_get_memory_size(png.image, size, 0, pixels, stride, nullptr))
        throw Failure("cannot encode PNG", png.image);
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&png.image, out.data(), &size, 0, pixels, stride, nullptr))
        throw Failure("cannot encode PNG", png.image);
    out.resize(size);
    return out;
}

PngPixels DecodePngPixels(const std::uint8_t* data, std::size_t size, std::optional<TextureFormat> format,
                          PngRows rows, std::int64_t maxPixelBytes) {
    if (format && !Encodable(*format))
        throw std::invalid_argument(std::string("PNG cannot decode to ") + TextureFormatName(*format));
    Image png;
    if (!png_image_begin_read_from_memory(&png.image, data, size)) throw Failure("not a PNG", png.image);
    const std::int64_t width = png.image.width;
    const std::int64_t height = png.image.height;
    // Both sides are 64-bit, so the product cannot wrap. Only the header has been read here, so an
    // oversized image is refused before its pixels get memory. 8192x8192 is exactly kMaxPngPixels
    // and passes that test.
    if (width < 1 || height < 1 || width > Texture::kMaxSize || height > Texture::kMaxSize ||
        width * height > kMaxPngPixels) {
        throw std::runtime_error("PNG of " + std::to_string(width) + "x" + std::to_string(height) +
                                 " is larger than a texture may be");
    }
    PngPixels out;
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    if (format) {
        out.format = *format;
    } else {
        // begin_read reports the file's own format; it decides.
        const png_uint_32 own = png.image.format;
        out.format = TextureFormat::RGBA32;
        // A palette file becomes RGBA32 even when it is opaque, and so does grey with alpha, since
        // none of the formats holds just those two channels.
        if ((own & (PNG_FORMAT_FLAG_COLORMAP | PNG_FORMAT_FLAG_ALPHA)) == 0)
            out.format = (own & PNG_FORMAT_FLAG_COLOR) != 0 ? TextureFormat::RGB24 : TextureFormat::R8;
    }
    // Changing the format between begin_read and finish_read asks libpng to convert, so 16-bit
    // files also arrive as 8 bits a channel. The stride and size below are worked out from this
    // value.
    png.image.format = PngFormatOf(out.format);
    const std::size_t stride = static_cast<std::size_t>(PNG_IMAGE_ROW_STRIDE(png.image));
    const std::size_t bytes = PNG_IMAGE_BUFFER_SIZE(png.image, stride);
    if (static_cast<std::int64_t>(bytes) > maxPixelBytes) {
        throw std::runtime_error("PNG of " + std::to_string(width) + "x" + std::to_string(height) +
                                 " decodes to more than the bundle may inflate to");
    }
    // The zero fill matters when alpha is dropped: given no background colour, libpng composites
    // onto what the buffer holds, here black.
    out.pixels.resize(bytes);
    if (!png_image_finish_read(&png.image, nullptr, out.pixels.data(), Signed(stride, rows), nullptr))
        throw Failure("damaged PNG", png.image);
    return out;
}

std::shared_ptr<Texture2D> DecodePng(const std::uint8_t* data, std::size_t size, std::string name,
                                     std::int64_t maxPixelBytes) {
    PngPixels image = DecodePngPixels(data, size, std::nullopt, PngRows::BottomFirst, maxPixelBytes);
    auto texture = std::make_shared<Texture2D>(image.width, image.height, image.format,
                                               std::move(image.pixels), std::move(name));
    texture->Apply(false, false);
    return texture;
}

std::vector<std::uint8_t> EncodePng(const Texture2D& texture) {
    if (!texture.isReadable()) throw std::logic_error("texture '" + texture.name() + "' is not readable");
    if (Encodable(texture.format()))
        return EncodePngPixels(texture.width(), texture.height(), texture.format(),
                               texture.GetRawTextureData().data(), PngRows::BottomFirst);
    // Alpha8 reads as white with its alpha, RG16 as red and green with no blue.
    std::vector<std::uint8_t> converted;
    // The cast comes first so that the whole product is computed as size_t and not as int.
    converted.reserve(static_cast<std::size_t>(texture.width()) * texture.height() * 4);
    for (const Color32 c : texture.GetPixels32()) converted.insert(converted.end(), {c.r, c.g, c.b, c.a});
    return EncodePngPixels(texture.width(), texture.height(), TextureFormat::RGBA32, converted.data(),
                           PngRows::BottomFirst);
}

}  // namespace engine
