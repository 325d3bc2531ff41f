// MD5 digests of streams, texts and byte arrays as 32 upper-case hexadecimal digits.
//
// Stateless; safe from any thread. The module loader keys modules by these digests and the package
// manifest check compares files with them.
#pragma once

#include <cstdint>
#include <istream>
#include <span>
#include <string>
#include <string_view>

namespace res {

class MD5Helper {
  public:
    // The digest of the bytes from the stream's position to its end; the stream stays open.
    // A read error (other than reaching the end) throws std::runtime_error.
    static std::string ComputeMD5(std::istream& stream);
    // The digest of the text's bytes (UTF-8, no byte-order mark).
    static std::string ComputeMD5(std::string_view text);
    static std::string ComputeMD5(std::span<const uint8_t> bytes);

    // The MD5 digest (as above) and the SHA-256 digest (64 lower-case hexadecimal digits) of the same
    // bytes, read once: each piece goes to both digests while it is still in the cache.
    struct MD5AndSHA256 {
        std::string md5;
        std::string sha256;
    };
    static MD5AndSHA256 ComputeMD5AndSHA256(std::string_view bytes);

    // Each of the 16 digest bytes as two upper-case hexadecimal digits, in order.
    static std::string MD5ByteToStr(std::span<const uint8_t, 16> digest);
};

}  // namespace res
