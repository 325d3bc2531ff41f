/*
 * Pins the exact text of the hex dump and the positions reported by the index array conversion.
 * The dump is compared as whole golden strings first, then by column on a full line, because its
 * layout depends on the bytes per line and on padding in a short last line.
 */
#include "resources/binutils.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using res::Binutils;

std::string Dump(std::vector<uint8_t> bytes, int perLine = 16) {
    return Binutils::HexDump(bytes, perLine);
}

TEST(BinutilsTest, HexDumpGoldenLines) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int perLine;
        std::string expected;
    };
    std::vector<uint8_t> seventeen;
    // Bytes 0x30 to 0x40 are the digits, then ":;<=>?@", so sixteen fill one line and the last
    // needs a second, padded one.
    for (int i = 0; i < 17; ++i) seventeen.push_back(static_cast<uint8_t>(0x30 + i));
    const Case cases[] = {
        {"empty", {}, 16, ""},
        {"control, text and high bytes",
         {0x41, 0x0A, 0xE9},
         16,
         "00000000   41 0A E9                                           A\u00b7\u00e9             \n"},
        {"two lines", seventeen, 16,
         "00000000   30 31 32 33 34 35 36 37  38 39 3A 3B 3C 3D 3E 3F   0123456789:;<=>?\n"
         "00000010   40                                                 @               \n"},
        {"narrow lines",
         {0x00, 0x7F, 0xFF},
         2,
         "00000000   00 7F   \u00b7\x7f\n00000002   FF      \u00ff \n"},
        {"nine a line",
         {1, 2, 3, 4, 5, 6, 7, 8, 9},
         9,
         "00000000   01 02 03 04 05 06 07 08  09   \u00b7\u00b7\u00b7\u00b7\u00b7\u00b7\u00b7\u00b7\u00b7\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Dump(c.bytes, c.perLine), c.expected);
    }
}

TEST(BinutilsTest, HexDumpLayoutOfAFullLine) {
    // Blanks print as themselves in one byte each, so string positions equal columns. Byte 8
    // starts at 11 + 8 * 3 + 1 = 36, and the text at 11 + 16 * 3 + 1 + 2 = 62.
    std::vector<uint8_t> bytes(16, 0x20);
    std::string line = Dump(bytes);
    ASSERT_EQ(line.size(), 79u);  // 78 columns of ASCII and the line feed
    EXPECT_EQ(line.substr(11, 2), "20");
    EXPECT_EQ(line.substr(36, 2), "20");  // byte 8, after the extra blank
    EXPECT_EQ(line.substr(62, 16), std::string(16, ' '));
}

TEST(BinutilsTest, HexDumpOtherForms) {
    EXPECT_EQ(Binutils::HexDump(std::string_view("A\n\u00e9")), Dump({0x41, 0x0A, 0xC3, 0xA9}));
    EXPECT_EQ(Binutils::HexDump(nullptr), "<null>");
    EXPECT_THROW(Dump({1}, 0), std::invalid_argument);
    EXPECT_THROW(Dump({1}, -3), std::invalid_argument);
}

TEST(BinutilsTest, BytesToIndexArray) {
    // The result lists the byte positions of the 0x01 bytes. The literal is split because "\x01b"
    // would be read as one escape.
    EXPECT_EQ(Binutils::BytesToIndexArray("a\x01"
                                          "b\x01"),
              (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(Binutils::BytesToIndexArray("\u00e9\x01"), (std::vector<int32_t>{2}));  // é takes two bytes
    EXPECT_TRUE(Binutils::BytesToIndexArray("plain").empty());
    EXPECT_TRUE(Binutils::BytesToIndexArray("").empty());
}

}  // namespace
