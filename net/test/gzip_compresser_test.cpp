/*
 * Runs compression jobs in the background and inflates their results with zlib to compare them
 * with the input. A job is polled through MoveNext, and its bytes are read from Current as a
 * std::any holding a vector.
 */
#include "net/gzip_compresser.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using net::GZipCompresser;

std::vector<uint8_t> Gunzip(const std::vector<uint8_t>& gz) {
    z_stream zs{};
    // 15 asks for the largest window, and adding 16 makes zlib accept only a gzip wrapper.
    EXPECT_EQ(inflateInit2(&zs, 15 + 16), Z_OK);
    std::vector<uint8_t> out;
    zs.next_in = const_cast<Bytef*>(gz.data());
    zs.avail_in = static_cast<uInt>(gz.size());
    int rc;
    // Input that ends early stops the loop too, as inflate then returns Z_BUF_ERROR instead of
    // Z_OK.
    do {
        uint8_t buf[4096];
        zs.next_out = buf;
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        out.insert(out.end(), buf, buf + (sizeof buf - zs.avail_out));
    } while (rc == Z_OK);
    EXPECT_EQ(rc, Z_STREAM_END);  // a complete member
    EXPECT_EQ(zs.avail_in, 0u);   // and nothing after it
    inflateEnd(&zs);
    return out;
}

bool WaitFinished(const std::shared_ptr<core::ThreadJob>& job) {
    auto until = std::chrono::steady_clock::now() + 20s;
    while (job->MoveNext()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

std::vector<uint8_t> Sample(size_t n, unsigned seed) {
    std::vector<uint8_t> v(n);
    // The seed changes the bytes, so a result delivered to the wrong job would not compare equal.
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((i % 251) ^ (seed * 31 + (i >> 10)));
    return v;
}

TEST(GZipCompresserThreaded, ConcurrentJobsRoundTripIndependently) {
    const std::vector<size_t> sizes{0, 1, 1000, 300000, 65536};
    std::vector<std::shared_ptr<core::ThreadJob>> jobs;
    // All jobs are started before the first is waited for, so they can overlap.
    for (size_t i = 0; i < sizes.size(); ++i)
        jobs.push_back(GZipCompresser::CompressAsync(Sample(sizes[i], i)));
    for (size_t i = 0; i < sizes.size(); ++i) {
        SCOPED_TRACE(sizes[i]);
        ASSERT_TRUE(WaitFinished(jobs[i]));
        EXPECT_EQ(jobs[i]->JobID(), 0);
        EXPECT_FALSE(jobs[i]->error());
        auto gz = std::any_cast<std::vector<uint8_t>>(jobs[i]->Current());
        // A gzip header takes at least 10 bytes and the trailer 8, even for the empty input.
        ASSERT_GE(gz.size(), 18u);  // gzip header and trailer at least
        EXPECT_EQ(gz[0], 0x1f);
        EXPECT_EQ(gz[1], 0x8b);
        EXPECT_EQ(Gunzip(gz), Sample(sizes[i], i));
    }
}

TEST(GZipCompresserThreaded, CancelDoesNotStopTheTask) {
    auto job = GZipCompresser::CompressAsync(Sample(200000, 7));
    job->Cancel();
    EXPECT_TRUE(job->finished());
    // The task still runs to its end and stores its result.
    auto until = std::chrono::steady_clock::now() + 20s;
    // finished() is already true after Cancel, so only the arrival of a value in Current shows
    // that the task has ended. If it never comes, the any_cast below throws and the test fails.
    while (!job->Current().has_value() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(Gunzip(std::any_cast<std::vector<uint8_t>>(job->Current())), Sample(200000, 7));
}

}  // namespace
