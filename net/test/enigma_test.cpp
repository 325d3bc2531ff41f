/*
 * Checks the byte cipher against fixed output, reverses it with a second object, and follows the
 * position it keeps between calls. Encrypting and decrypting each move an object's position by the
 * number of bytes handled, so two objects agree only if they start at the same position and
 * process the same lengths.
 */
#include "net/enigma.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace net {
namespace {

std::vector<std::uint8_t> Encrypted(std::int32_t initPos, std::vector<std::uint8_t> bytes) {
    Enigma e(initPos);
    e.Encrypt(bytes);
    return bytes;
}

TEST(Enigma, GoldenVector) {
    // Pins the rotor tables: text encrypted by any earlier build must still decrypt.
    const std::vector<std::uint8_t> plain = {'V', 'a', 'n', 'd', 'r', 'e', 'l', 0, 0xFF, 0x80};
    EXPECT_EQ(Encrypted(0, plain),
              (std::vector<std::uint8_t>{0xD1, 0x2C, 0xFF, 0xFE, 0xAC, 0x55, 0x90, 0x82, 0x82, 0xC9}));
    EXPECT_EQ(Encrypted(0x12345678, plain),
              (std::vector<std::uint8_t>{0xFC, 0x83, 0xB1, 0x16, 0xC2, 0xDB, 0xC7, 0x00, 0x00, 0x35}));
}

TEST(Enigma, DecryptUndoesEncryptAtAnyPosition) {
    std::vector<std::uint8_t> plain(600);
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i * 13);
    // With 600 bytes each, these starts cross the edges of the position: 65535 carries into the
    // third byte, 0xFFFF00 passes 24 bits, INT32_MAX - 100 wraps to negative and -1 climbs through
    // zero.
    for (std::int32_t pos : {0, 1, 255, 65535, 0xFFFF00, INT32_MAX - 100, INT32_MIN, -1}) {
        std::vector<std::uint8_t> bytes = plain;
        Enigma enc(pos), dec(pos);
        enc.Encrypt(bytes);
        EXPECT_NE(bytes, plain) << pos;
        dec.Decrypt(bytes);
        EXPECT_EQ(bytes, plain) << pos;
        EXPECT_EQ(enc.Position(), dec.Position());
    }
}

TEST(Enigma, PositionRunsOnAcrossCallsAndWraps) {
    std::vector<std::uint8_t> whole(50, 7);
    std::vector<std::uint8_t> a(whole.begin(), whole.begin() + 20), b(whole.begin() + 20, whole.end()), none;
    // Twenty bytes from here pass INT32_MAX after ten, giving INT32_MIN + 9; the other thirty give
    // INT32_MIN + 39.
    Enigma split(INT32_MAX - 10);
    split.Encrypt(a);
    split.Encrypt(none);
    EXPECT_EQ(split.Position(), INT32_MIN + 9);  // an empty array leaves it as it was
    split.Encrypt(b);
    a.insert(a.end(), b.begin(), b.end());
    EXPECT_EQ(a, Encrypted(INT32_MAX - 10, whole));
    EXPECT_EQ(split.Position(), INT32_MIN + 39);
    // Only the lowest 24 bits of the position matter.
    EXPECT_EQ(Encrypted(0x01000005, whole), Encrypted(5, whole));
}

}  // namespace
}  // namespace net
