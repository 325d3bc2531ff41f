/*
 * Exercises both directions of the wire format and the limits read from settings. Frames are built
 * by the encoder, then fed to TcpStreamCoDec in pieces of varied size; Decode cuts complete frames
 * and queues them, and GetReceivedObject hands them out without their length prefix. Tests that
 * pass in a pool of their own can also check that each chunk went back to it, which holds only
 * after the framer and the chunks taken from it are gone.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/settings.h"
#include "net/tcp_stream_co_dec.h"
#include "net/test/net_test_util.h"
#include "net/wire_format.h"

namespace net {
namespace {

using testing::Bytes;

TEST(EncodeFrame, GoldenBytes) {
    FrameHeader h;
    h.userID = 0x01020304;
    h.msgID = -2;
    h.roomID = 7;
    h.requestID = 0x7FFFFFFF;
    h.sequence = 256;
    h.flag = 0xA5;
    h.apkVersion = 1;
    h.resVersion = 2;
    h.dataVersion = 3;
    // The length field counts what follows it and not its own four bytes, so this frame takes 46
    // bytes in all. Integers are big-endian, and negative ones go out in two's complement: -2 is
    // FF FF FF FE.
    const Bytes expected = {0,    0,    0,    42,                             // L = 34 + 3 + 5
                            1,    2,    3,    4,                              // userID
                            0xFF, 0xFF, 0xFF, 0xFE,                           // msgID
                            0,    0,    0,    7,                              // roomID
                            0x7F, 0xFF, 0xFF, 0xFF,                           // requestID
                            0,    0,    1,    0,                              // sequence
                            0xA5,                                             // flag
                            0,    0,    0,    1,    0,  0, 0, 2, 0, 0, 0, 3,  // versions
                            3,    'a',  'b',  'c',                            // session id
                            'h',  'e',  'l',  'l',  'o'};
    EXPECT_EQ(testing::Frame(h, "abc", testing::ToBytes("hello")), expected);
}

TEST(EncodeFrame, EmptyFrameAndSessionIdLimit) {
    const Bytes empty = testing::Frame({}, "", {});
    // 38 is the 4-byte prefix plus the 34 bytes of fixed fields, the last of which is a zero
    // session id length.
    ASSERT_EQ(empty.size(), 38u);
    EXPECT_EQ(ReadInt32BE(empty.data()), 34);

    BytesAllocator pool;
    // The session id length travels in a single byte, so 255 is the longest that fits; 256 has to
    // be refused rather than wrap to 0.
    EXPECT_NO_THROW(EncodeFrame({}, std::string(255, 's'), {}, pool));
    EXPECT_THROW(EncodeFrame({}, std::string(256, 's'), {}, pool), std::invalid_argument);
    EXPECT_TRUE(testing::AllReturned(pool));
}

// Several frames of assorted sizes (empty, small, above one receive piece, above the pooled limit).
Bytes SampleStream(std::vector<Bytes>& bodies) {
    Bytes stream;
    const std::vector<std::size_t> sizes = {0, 1, 5, 1023, 3000, 12000, 2};
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        FrameHeader h;
        h.msgID = static_cast<int>(i);
        Bytes payload(sizes[i]);
        for (std::size_t k = 0; k < payload.size(); ++k) payload[k] = static_cast<std::uint8_t>(k * 7 + i);
        const Bytes frame = testing::Frame(h, i % 2 ? "sess" : "", payload);
        // The expected bodies leave out the first 4 bytes because the framer delivers a frame
        // without its length prefix.
        bodies.emplace_back(frame.begin() + 4, frame.end());
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    return stream;
}

// Empties the queue of cut frames; an empty chunk tells that no complete frame is left. The bytes
// are copied out, so each chunk is released before the next is asked for.
std::vector<Bytes> Drain(TcpStreamCoDec& framer) {
    std::vector<Bytes> out;
    while (ByteChunk c = framer.GetReceivedObject()) out.emplace_back(c.data(), c.data() + c.length());
    return out;
}

TEST(TcpStreamCoDec, CutsTheSameFramesAtEverySplit) {
    std::vector<Bytes> bodies;
    const Bytes stream = SampleStream(bodies);
    BytesAllocator pool;
    // Every cut from 0 to 80 is tried, then every 13th. The first frame is 38 bytes and the second
    // 43, so the dense part splits at each byte of their prefixes, headers and session id.
    for (std::size_t cut = 0; cut <= stream.size(); cut += (cut < 80 ? 1 : 13)) {
        TcpStreamCoDec framer(NetLimits{}.maxFrameLength, pool);
        framer.Decode(std::span(stream.data(), cut));
        framer.Decode(std::span(stream.data() + cut, stream.size() - cut));
        ASSERT_EQ(Drain(framer), bodies) << "cut at " << cut;
        EXPECT_EQ(framer.HeldBytes(), 0);
    }
    // The fixed seed repeats the same piece sizes on each run. Pieces are 1 to 1500 bytes long, so
    // the 12000-byte payload is spread over at least eight of them.
    std::mt19937 rng(5);
    for (int round = 0; round < 50; ++round) {
        TcpStreamCoDec framer(NetLimits{}.maxFrameLength, pool);
        std::vector<Bytes> got;
        for (std::size_t pos = 0; pos < stream.size();) {
            const std::size_t n = std::min<std::size_t>(stream.size() - pos, 1 + rng() % 1500);
            framer.Decode(std::span(stream.data() + pos, n));
            pos += n;
            // Draining after each piece takes frames out while a later one may still be partly
            // held, which the two-piece loop above doesn't do.
            for (auto& f : Drain(framer)) got.push_back(std::move(f));
        }
        ASSERT_EQ(got, bodies);
    }
    EXPECT_TRUE(testing::AllReturned(pool));
}

TEST(TcpStreamCoDec, KeepsAPartialFrameAndDropsCutFramesWithItself) {
    const Bytes frame = testing::Frame({}, "", testing::ToBytes("xy"));
    // The piece is 40 + 40 + 3 bytes: two whole frames and a tail too short even to hold a length,
    // so 3 bytes stay held.
    Bytes piece = frame;
    piece.insert(piece.end(), frame.begin(), frame.end());
    piece.insert(piece.end(), frame.begin(), frame.begin() + 3);
    BytesAllocator pool;
    {
        TcpStreamCoDec framer(NetLimits{}.maxFrameLength, pool);
        framer.Decode(piece);
        EXPECT_EQ(framer.HeldBytes(), 3);
        EXPECT_TRUE(framer.GetReceivedObject());
        // The second cut frame is still queued when the framer goes.
    }
    EXPECT_TRUE(testing::AllReturned(pool));
}

// The buffer starts at 1024 and follows the bytes held. 1000 + 1024 = 2024 fits 2048, and another
// 1000 bytes on top of 2000 would need 4096 as well. It need not be a power of two: 5000 bytes
// arriving at once give 5120, which is 5 * 1024.
TEST(TcpStreamCoDec, SplitBufferGrowth) {
    struct Case {
        std::vector<int> pieces;
        int bufferSize;
    };
    // Each piece is the start of one frame of 20000 bytes, so nothing is cut.
    const std::vector<Case> cases = {{{1000}, 1024},
                                     {{1000, 1024}, 2048},
                                     {{1000, 1000}, 2048},
                                     {{1000, 1000, 1024}, 4096},
                                     {{5000}, 5120}};
    Bytes stream(8000, 0);
    // A frame of this length needs 20004 bytes with its prefix, far more than the 5000 at most
    // that a case sends.
    WriteInt32BE(stream.data(), 20000);
    for (const auto& c : cases) {
        TcpStreamCoDec framer;
        std::size_t pos = 0;
        for (int n : c.pieces)
            framer.Decode(std::span(stream.data() + pos, static_cast<std::size_t>(n))), pos += n;
        EXPECT_EQ(framer.BufferSize(), c.bufferSize) << c.pieces.size() << " pieces";
    }
}

TEST(TcpStreamCoDec, RejectsNegativeAndTooLargeLengthsBeforeAllocating) {
    struct Case {
        std::int32_t length;
        bool ok;
    };
    // The limit is inclusive: 4096 passes and 4097 fails. Lengths 0 and 33 pass although a header
    // takes 34 bytes; the framer doesn't judge that, and GZipDecompresser reports such a body as
    // an error.
    const std::vector<Case> cases = {{33, true}, {0, true},    {-1, false},   {INT32_MIN, false},
                                     {34, true},  {4096, true}, {4097, false}, {INT32_MAX, false}};
    for (const auto& c : cases) {
        BytesAllocator pool;
        TcpStreamCoDec framer(4096, pool);
        Bytes prefix(4);
        WriteInt32BE(prefix.data(), c.length);
        if (c.ok) {
            EXPECT_NO_THROW(framer.Decode(prefix)) << c.length;
        } else {
            EXPECT_THROW(framer.Decode(prefix), FramingError) << c.length;
        }
        // Even an accepted length takes nothing from the pool while only the prefix has arrived,
        // so a peer can't make memory grow by announcing a size.
        EXPECT_EQ(pool.PooledBytes(), 0);
        EXPECT_EQ(framer.BufferSize(), 1024);
    }
}

}  // namespace
}  // namespace net

namespace net {
namespace {

TEST(NetLimits, FromSettingsKeepsWithinTheFormat) {
    struct Case {
        std::string json;
        std::int32_t frame;
        std::int32_t inflated;
        std::int32_t recv;
    };
    const NetLimits defaults;
    // Values out of range are moved to the nearest bound, not replaced by the default.
    // 1000000000000 doesn't fit 32 bits, so it must be bounded before it is narrowed. The upper
    // bound of INT32_MAX - 4 leaves room to add the 4-byte prefix without overflow.
    const std::vector<Case> cases = {
        {"{}", defaults.maxFrameLength, defaults.maxInflatedLength, 65536},
        {R"({"maxFrameLength": 100, "maxInflatedLength": 5000, "recvBufferSize": 1024})", 100, 5000, 1024},
        {R"({"maxFrameLength": 1, "maxInflatedLength": -5, "recvBufferSize": 0})", kFrameHeaderSize, 0, 1},
        {R"({"maxFrameLength": 1000000000000, "maxInflatedLength": 1000000000000, "recvBufferSize": 1000000000000})",
         INT32_MAX - 4, INT32_MAX - 4, 16 * 1024 * 1024},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(core::Settings::LoadFromText(c.json));
        const NetLimits limits = NetLimits::FromSettings();
        EXPECT_EQ(limits.maxFrameLength, c.frame) << c.json;
        EXPECT_EQ(limits.maxInflatedLength, c.inflated) << c.json;
        EXPECT_EQ(limits.recvBufferSize, c.recv) << c.json;
    }
    // Settings are shared by the whole process, so the last case's values would otherwise reach
    // later tests.
    core::Settings::Reset();
}

}  // namespace
}  // namespace net
