#include "resources/md5_helper.h"

#include <openssl/evp.h>

#include <array>
#include <memory>
#include <stdexcept>

namespace res {
namespace {

struct CtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// One digest computation over EVP; every failure of the library becomes an exception.
class Md5 {
  public:
    Md5() : ctx_(EVP_MD_CTX_new()) {
        if (!ctx_ || EVP_DigestInit_ex(ctx_.get(), EVP_md5(), nullptr) != 1)
            throw std::runtime_error("MD5: cannot start digest");
    }
    void Update(const void* data, size_t n) {
        if (n != 0 && EVP_DigestUpdate(ctx_.get(), data, n) != 1)
            throw std::runtime_error("MD5: update failed");
    }
    std::string Finish() {
        std::array<uint8_t, EVP_MAX_MD_SIZE> out{};
        unsigned int len = 0;
        if (EVP_DigestFinal_ex(ctx_.get(), out.data(), &len) != 1 || len != 16)
            throw std::runtime_error("MD5: finish failed");
        return MD5Helper::MD5ByteToStr(std::span<const uint8_t, 16>(out.data(), 16));
    }

  private:
    std::unique_ptr<EVP_MD_CTX, CtxFree> ctx_;
};

}  // namespace

std::string MD5Helper::ComputeMD5(std::istream& stream) {
    Md5 md5;
    std::array<char, 64 * 1024> buf;
    while (stream) {
        stream.read(buf.data(), buf.size());
        md5.Update(buf.data(), static_cast<size_t>(stream.gcount()));
    }
    if (stream.bad()) throw std::runtime_error("MD5: reading the stream failed");
    stream.clear(stream.rdstate() & ~std::ios::failbit);  // reaching the end is not a failure
    return md5.Finish();
}

std::string MD5Helper::ComputeMD5(std::string_view text) {
    Md5 md5;
    md5.Update(text.data(), text.size());
    return md5.Finish();
}

std::string MD5Helper::ComputeMD5(std::span<const uint8_t> bytes) {
    Md5 md5;
    md5.Update(bytes.data(), bytes.size());
    return md5.Finish();
}

std::string MD5Helper::MD5ByteToStr(std::span<const uint8_t, 16> digest) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(32);
    for (uint8_t b : digest) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0xF]);
    }
    return out;
}

}  // namespace res
