/*
 * Feeds frame bodies to GZipDecompresser and checks the records that come out, for plain,
 * compressed and damaged input. AddDecompressJob takes over a pooled chunk, TryGetDataPackage
 * yields one record per job or nothing, and DataPackage::Return gives the record back. A test's
 * own pool counts as fully returned only after the records have been given back, so that check
 * comes last.
 */
#include "net/gzip_decompresser.h"

#include <gtest/gtest.h>

#include "net/test/net_test_util.h"

namespace net {
namespace {

using testing::Bytes;

// A frame body (the bytes after the length prefix) in a chunk of the given pool.
ByteChunk Body(BytesAllocator& pool, const FrameHeader& h, std::string_view session, const Bytes& payload) {
    const Bytes frame = testing::Frame(h, session, payload);
    // The decoder receives what the framer would deliver, so both the size and the copy skip the
    // 4-byte length prefix.
    ByteChunk c = pool.Get(static_cast<std::int32_t>(frame.size() - 4));
    std::copy(frame.begin() + 4, frame.end(), c.data());
    return c;
}

// Reads msgLen bytes from the start of data, so a comparison checks the stated length together
// with the content.
Bytes BodyOf(const DataPackage& r) {
    return Bytes(r.data.data(), r.data.data() + r.msgLen);
}

TEST(GZipDecompresser, DecodesHeaderAndBodyByFlag) {
    const Bytes plain = testing::ToBytes("the message body");
    struct Case {
        std::uint8_t flag;
        Bytes sent;
    };
    // Only the lowest bit of the flag decides whether the body is gzip: 2 is plain while 3 and
    // 0xFF are compressed. The other bits must still reach the record unchanged.
    const std::vector<Case> cases = {{0, plain},
                                     {2, plain},
                                     {1, testing::Gzip(plain)},
                                     {3, testing::Gzip(plain)},
                                     {0xFF, testing::Gzip(plain)}};
    BytesAllocator pool;
    for (const auto& c : cases) {
        GZipDecompresser decoder(NetLimits{}.maxInflatedLength, pool);
        FrameHeader h{-1, 2, 3, 4, 5, c.flag, 6, 7, INT32_MIN};
        decoder.AddDecompressJob(Body(pool, h, "sess-\xE4\xB8\xAD", c.sent));
        auto r = decoder.TryGetDataPackage();
        ASSERT_TRUE(r);
        ASSERT_FALSE(r->e) << *r->e;
        EXPECT_EQ(BodyOf(*r), plain);
        EXPECT_EQ(r->flag, c.flag);
        EXPECT_EQ(std::tie(r->userID, r->msgID, r->roomID, r->requestID, r->sequence),
                  std::make_tuple(-1, 2, 3, 4, 5));
        EXPECT_EQ(std::tie(r->apkVersion, r->resVersion, r->dataVersion), std::make_tuple(6, 7, INT32_MIN));
        EXPECT_EQ(r->sessionID, "sess-\xE4\xB8\xAD");
        EXPECT_FALSE(decoder.TryGetDataPackage());
        DataPackage::Return(std::move(r));
    }
    EXPECT_TRUE(testing::AllReturned(pool));
}

TEST(GZipDecompresser, EmptyBodyAndMalformedSessionId) {
    BytesAllocator pool;
    GZipDecompresser decoder(NetLimits{}.maxInflatedLength, pool);
    decoder.AddDecompressJob(Body(pool, {}, "", {}));
    decoder.AddDecompressJob(Body(pool, {}, "a\xFF\xC0\x80z", {}));
    auto empty = decoder.TryGetDataPackage();
    ASSERT_FALSE(empty->e);
    EXPECT_EQ(empty->msgLen, 0);
    // An empty body still comes with a chunk, unlike a failed one, whose data is empty and whose e
    // is set.
    EXPECT_TRUE(empty->data);
    auto bad = decoder.TryGetDataPackage();
    ASSERT_FALSE(bad->e);
    // Each of the three bytes that aren't valid UTF-8 becomes its own U+FFFD (EF BF BD), and the
    // frame is still accepted.
    EXPECT_EQ(bad->sessionID, "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz");
    DataPackage::Return(std::move(empty));
    DataPackage::Return(std::move(bad));
}

TEST(GZipDecompresser, InflateBufferGrowsByDoublingAndIsKept) {
    struct Case {
        std::vector<std::size_t> bodies;
        std::int32_t bufferSize;
    };
    // The buffer has to stay larger than the body: 1023 bytes fit in 1024, but 1024 bytes double
    // it to 2048. In the last case 5000 needs 8192 and then 9000 needs 16384; in {3000, 10} the
    // small body doesn't shrink it.
    const std::vector<Case> cases = {{{10}, 1024},   {{1023}, 1024},     {{1024}, 2048},
                                     {{3000}, 4096}, {{3000, 10}, 4096}, {{5000, 9000}, 16384}};
    for (const auto& c : cases) {
        // One decoder serves all bodies of a case, since its buffer carries over from one to the
        // next.
        GZipDecompresser decoder;
        for (std::size_t n : c.bodies) {
            Bytes payload(n);
            for (std::size_t i = 0; i < n; ++i) payload[i] = static_cast<std::uint8_t>(i * 31);
            BytesAllocator& pool = BytesAllocator::Shared();
            decoder.AddDecompressJob(Body(pool, {0, 0, 0, 0, 0, 1}, "", testing::Gzip(payload)));
            auto r = decoder.TryGetDataPackage();
            ASSERT_FALSE(r->e) << *r->e;
            EXPECT_EQ(BodyOf(*r), payload);
            DataPackage::Return(std::move(r));
        }
        EXPECT_EQ(decoder.BUFFER_SIZE(), c.bufferSize) << c.bodies[0];
    }
}

TEST(GZipDecompresser, FailuresYieldARecordWithTheReasonAndNoBody) {
    const Bytes payload(5000, 'x');
    const Bytes good = testing::Gzip(payload);
    // A gzip trailer is a 4-byte CRC followed by a 4-byte length. Dropping 5 bytes leaves the
    // compressed data whole and cuts into the CRC.
    Bytes truncated(good.begin(), good.end() - 5);
    Bytes badCrc = good;
    // The CRC lies 8 to 5 bytes from the end, so this damages the check value and leaves both the
    // data and the stated length correct.
    badCrc[badCrc.size() - 6] ^= 0xFF;
    Bytes twoMembers = good;
    // Each member alone inflates to 5000 bytes, so the pair makes 10000 and the cap must hold for
    // the sum.
    twoMembers.insert(twoMembers.end(), good.begin(), good.end());
    struct Case {
        std::string name;
        Bytes frameBody;  // after the length prefix
        bool ok;
    };
    auto gz = [](const Bytes& b) {
        const Bytes f = testing::Frame({0, 0, 0, 0, 0, 1}, "id", b);
        return Bytes(f.begin() + 4, f.end());
    };
    Bytes shortOfSession = gz({});
    // Offset 33 is the session id length: five 4-byte integers, the flag byte and three 4-byte
    // versions come before it.
    shortOfSession[33] = 3;  // claims 3 bytes of session id, 2 are there
    const std::vector<Case> cases = {
        {"not gzip", gz(testing::ToBytes("plain text, not gzip")), false},
        {"truncated gzip", gz(truncated), false},
        {"damaged check value", gz(badCrc), false},
        {"empty gzip body", gz({}), false},
        {"inflates to exactly the cap", gz(good), true},
        {"inflates past the cap", gz(twoMembers), false},
        {"session id beyond the frame", shortOfSession, false},
        {"shorter than the header", Bytes(33, 0), false},
    };
    BytesAllocator pool;
    // The cap equals the payload size, which makes the good body the exact boundary. All cases
    // share this decoder, so the good body also shows that it recovers after the failures before
    // it.
    GZipDecompresser decoder(5000, pool);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ByteChunk chunk = pool.Get(static_cast<std::int32_t>(c.frameBody.size()));
        std::copy(c.frameBody.begin(), c.frameBody.end(), chunk.data());
        decoder.AddDecompressJob(std::move(chunk));
        auto r = decoder.TryGetDataPackage();
        ASSERT_TRUE(r);
        EXPECT_EQ(!r->e, c.ok) << r->e.value_or("");
        if (!c.ok) {
            EXPECT_FALSE(r->data);
            EXPECT_EQ(r->msgLen, 0);
            EXPECT_FALSE(r->e->empty());
        } else {
            EXPECT_EQ(r->msgLen, 5000);
        }
        // Failed records are given back as well as good ones.
        DataPackage::Return(std::move(r));
    }
    // A record reused after a failure carries nothing stale.
    decoder.AddDecompressJob(Body(pool, {}, "", testing::ToBytes("ok")));
    auto r = decoder.TryGetDataPackage();
    EXPECT_FALSE(r->e);
    EXPECT_EQ(BodyOf(*r), testing::ToBytes("ok"));
    DataPackage::Return(std::move(r));
    EXPECT_TRUE(testing::AllReturned(pool));
}

// A body of several members reads as their concatenation, however the last member's stated length
// compares with the whole; a stated length that is false fails.
TEST(GZipDecompresser, SeveralMembersReadAsOneBody) {
    auto payload = [](std::size_t n, std::uint8_t seed) {
        Bytes b(n);
        for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + seed);
        return b;
    };
    // The length in a gzip trailer covers its own member only. For {100, 50} the last one states
    // 50 while the whole is 150; for {0, 20} the two agree, and for {20, 0} the last states 0.
    // None of these may be taken for the size of the body or for an error.
    const std::vector<std::vector<std::size_t>> cases = {{100, 50}, {50, 50}, {50, 100},
                                                         {0, 20},   {20, 0},  {1, 1, 1}};
    BytesAllocator pool;
    GZipDecompresser decoder(NetLimits{}.maxInflatedLength, pool);
    for (const auto& sizes : cases) {
        SCOPED_TRACE(sizes.front());
        Bytes gz, plain;
        for (std::size_t k = 0; k < sizes.size(); ++k) {
            // The member's index is the seed, so members of equal size still differ and a swapped
            // or repeated one is noticed.
            const Bytes part = payload(sizes[k], static_cast<std::uint8_t>(k));
            const Bytes member = testing::Gzip(part);
            gz.insert(gz.end(), member.begin(), member.end());
            plain.insert(plain.end(), part.begin(), part.end());
        }
        decoder.AddDecompressJob(Body(pool, {0, 0, 0, 0, 0, 1}, "", gz));
        auto r = decoder.TryGetDataPackage();
        ASSERT_FALSE(r->e) << *r->e;
        EXPECT_EQ(BodyOf(*r), plain);
        DataPackage::Return(std::move(r));
    }
    Bytes wrongLength = testing::Gzip(payload(300, 1));
    // The stated length is stored low byte first in the last 4 bytes. 300 is 0x012C, and flipping
    // the lowest bit of 0x2C gives 0x012D.
    wrongLength[wrongLength.size() - 4] ^= 1;  // states 301 bytes
    decoder.AddDecompressJob(Body(pool, {0, 0, 0, 0, 0, 1}, "", wrongLength));
    auto r = decoder.TryGetDataPackage();
    EXPECT_TRUE(r->e);
    EXPECT_FALSE(r->data);
    DataPackage::Return(std::move(r));
    EXPECT_TRUE(testing::AllReturned(pool));
}

TEST(GZipDecompresser, DestroyGivesQueuedBodiesBack) {
    BytesAllocator pool;
    GZipDecompresser decoder(NetLimits{}.maxInflatedLength, pool);
    for (int i = 0; i < 3; ++i) decoder.AddDecompressJob(Body(pool, {}, "", Bytes(700, 1)));
    // Chunks waiting in the queue belong to the decoder, so the pool isn't whole until Destroy
    // releases them; afterwards no record can be taken for those jobs.
    EXPECT_FALSE(testing::AllReturned(pool));
    decoder.Destroy();
    EXPECT_FALSE(decoder.TryGetDataPackage());
    EXPECT_TRUE(testing::AllReturned(pool));
}

}  // namespace
}  // namespace net
