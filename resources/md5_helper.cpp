/*
 * Computes MD5 and SHA-256 digests through OpenSSL's EVP interface and writes them as hexadecimal
 * text. Each computation builds its own digest object on the stack, feeds it the input in one or
 * more updates and finishes it once, so no state outlives a call.
 */
#include "resources/md5_helper.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>

namespace res {
namespace {

// Frees the context also when Digest's constructor throws, because ctx_ is complete by then.
struct CtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// One digest computation over EVP; every failure of the library becomes an exception.
class Digest {
  public:
    Digest(const EVP_MD* type, const char* name) : ctx_(EVP_MD_CTX_new()), name_(name) {
        if (!ctx_ || EVP_DigestInit_ex(ctx_.get(), type, nullptr) != 1)
            throw std::runtime_error(std::string(name_) + ": cannot start digest");
    }
    void Update(const void* data, size_t n) {
        // Empty input skips the library call, so a null pointer of size 0 never reaches it.
        if (n != 0 && EVP_DigestUpdate(ctx_.get(), data, n) != 1)
            throw std::runtime_error(std::string(name_) + ": update failed");
    }
    // The span points into out_: use it while this object lives, and call Update no more
    // afterwards.
    std::span<const uint8_t> Finish() {
        unsigned int len = 0;
        if (EVP_DigestFinal_ex(ctx_.get(), out_.data(), &len) != 1)
            throw std::runtime_error(std::string(name_) + ": finish failed");
        return {out_.data(), len};
    }

  private:
    std::unique_ptr<EVP_MD_CTX, CtxFree> ctx_;
    const char* name_;
    std::array<uint8_t, EVP_MAX_MD_SIZE> out_{};
};

class Md5 : public Digest {
  public:
    Md5() : Digest(EVP_md5(), "MD5") {}
    std::string Finish() { return MD5Helper::MD5ByteToStr(Digest::Finish().first<16>()); }
};

// Each byte as two hexadecimal digits taken from digits (upper- or lower-case), in order.
std::string Hex(std::span<const uint8_t> bytes, const char (&digits)[17]) {
    std::string out;
    out.reserve(bytes.size() * 2);
    // The high half comes first: 0xAF gives digits[10], then digits[15].
    for (uint8_t b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0xF]);
    }
    return out;
}

}  // namespace

std::string MD5Helper::ComputeMD5(std::istream& stream) {
    Md5 md5;
    std::array<char, 64 * 1024> buf;
    // The last read usually falls short and sets failbit, yet gcount still reports its bytes. A
    // stream of 100000 bytes gives pieces of 65536 and 34464.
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

MD5Helper::MD5AndSHA256 MD5Helper::ComputeMD5AndSHA256(std::string_view bytes) {
    // Pieces small enough to stay in the first-level cache between the two digests.
    constexpr size_t kPiece = 16 * 1024;
    Md5 md5;
    Digest sha256(EVP_sha256(), "SHA-256");
    // For 40000 bytes the pieces are 16384, 16384 and 7232.
    for (size_t at = 0; at < bytes.size(); at += kPiece) {
        const size_t n = std::min(kPiece, bytes.size() - at);
        md5.Update(bytes.data() + at, n);
        sha256.Update(bytes.data() + at, n);
    }
    return {md5.Finish(), Hex(sha256.Finish(), "0123456789abcdef")};
}

std::string MD5Helper::MD5ByteToStr(std::span<const uint8_t, 16> digest) {
    return Hex(digest, "0123456789ABCDEF");
}

}  // namespace res
