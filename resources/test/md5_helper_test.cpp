/*
 * Checks the digest helper against published vectors and against itself: text, byte span and
 * stream must give the same result, and the combined MD5 and SHA-256 pass must match each digest
 * computed alone.
 */
#include "resources/md5_helper.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "core/trusted_digests.h"

namespace {

using res::MD5Helper;

struct Vector {
    const char* input;
    const char* digest;
};

// The test suite of RFC 1321, in upper case.
const Vector kRfc1321[] = {
    {"", "D41D8CD98F00B204E9800998ECF8427E"},
    {"a", "0CC175B9C0F1B6A831C399E269772661"},
    {"abc", "900150983CD24FB0D6963F7D28E17F72"},
    {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
    {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57EDF4A22BE3C955AC49DA2E2107B67A"},
};

TEST(MD5HelperTest, Rfc1321VectorsThroughEveryForm) {
    for (const auto& v : kRfc1321) {
        SCOPED_TRACE(v.input);
        std::string text = v.input;
        std::vector<uint8_t> bytes(text.begin(), text.end());
        // Built anew for each vector, because hashing consumes the stream.
        std::istringstream stream(text);
        EXPECT_EQ(MD5Helper::ComputeMD5(std::string_view(text)), v.digest);
        EXPECT_EQ(MD5Helper::ComputeMD5(std::span<const uint8_t>(bytes)), v.digest);
        EXPECT_EQ(MD5Helper::ComputeMD5(stream), v.digest);
    }
}

TEST(MD5HelperTest, StreamIsReadFromItsPositionAndStaysUsable) {
    std::string text = "xxabc";
    std::istringstream stream(text);
    // Skips the two x characters, so the digest must be that of abc.
    stream.seekg(2);
    EXPECT_EQ(MD5Helper::ComputeMD5(stream), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_FALSE(stream.fail());  // left open and at its end, not in a failed state
    // Nothing is left to read, so the second digest is that of empty input.
    EXPECT_EQ(MD5Helper::ComputeMD5(stream), "D41D8CD98F00B204E9800998ECF8427E");

    // Larger than one read buffer, and bytes that are not text.
    std::string big(200000, '\0');
    // As 7 is odd, the low byte runs through all 256 values, zero and those above 127 included.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    std::istringstream bigStream(big);
    EXPECT_EQ(MD5Helper::ComputeMD5(bigStream), MD5Helper::ComputeMD5(std::string_view(big)));
}

TEST(MD5HelperTest, TextIsHashedAsUtf8) {
    // "é" as UTF-8 is C3 A9.
    const uint8_t utf8[] = {0xC3, 0xA9};
    // The literal is stored in the compiler's narrow encoding, so the match holds only where that
    // is UTF-8.
    EXPECT_EQ(MD5Helper::ComputeMD5("\u00e9"), MD5Helper::ComputeMD5(std::span<const uint8_t>(utf8)));
}

}  // namespace

TEST(MD5HelperTest, OnePassDigestsMatchEachDigestAlone) {
    // Sizes around the pieces the one pass reads in.
    for (const size_t size : {size_t{0}, size_t{1}, size_t{16384}, size_t{16385}, size_t{200000}}) {
        SCOPED_TRACE(size);
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 13 + 5);
        const auto both = MD5Helper::ComputeMD5AndSHA256(bytes);
        EXPECT_EQ(both.md5, MD5Helper::ComputeMD5(std::string_view(bytes)));
        EXPECT_EQ(both.sha256, core::TrustedDigests::Sha256Hex(bytes));
    }
    // A fixed value, so the SHA-256 result does not rest only on agreement with the other
    // implementation. Its hex is lower case, while the MD5 text is upper case.
    EXPECT_EQ(MD5Helper::ComputeMD5AndSHA256("abc").sha256,
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}
