/*
 * Compresses a whole buffer into one gzip member with zlib, on the calling thread or as a
 * thread-pool task. Compress feeds the input in pieces and drains deflate after each, while
 * CompressAsync stores its bytes or its exception in the shared job.
 */
#include "net/gzip_compresser.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/log.h"
#include "engine/thread_pool.h"

namespace net {
namespace {

// deflate's window bits plus 16: write a gzip header and trailer instead of zlib's.
constexpr int kGzipWindowBits = 15 + 16;
constexpr size_t kStep = 64 * 1024;

[[noreturn]] void Fail(const char* what, int code, const z_stream& zs) {
    // The text of zs.msg is copied here, before unwinding closes the stream.
    throw std::runtime_error(std::string("gzip ") + what + " failed (" + std::to_string(code) +
                             (zs.msg ? std::string(": ") + zs.msg : std::string()) + ")");
}

}  // namespace

std::vector<uint8_t> GZipCompresser::Compress(const std::vector<uint8_t>& bytes) {
    z_stream zs{};
    int rc = deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY);
    if (rc != Z_OK) Fail("init", rc, zs);
    struct End {
        z_stream* zs;
        // Closes the stream on return and on a throw alike.
        ~End() { deflateEnd(zs); }
    } end{&zs};

    // deflateBound is enough for the whole member, so the output is sized once in the usual case.
    std::vector<uint8_t> out(std::max<size_t>(deflateBound(&zs, static_cast<uLong>(bytes.size())), kStep));
    size_t produced = 0;
    const uint8_t* in = bytes.data();
    size_t left = bytes.size();
    do {
        // Feed the input in pieces that fit zlib's 32-bit counters.
        const uInt chunk = static_cast<uInt>(std::min<size_t>(left, 1u << 30));
        zs.next_in = const_cast<Bytef*>(in);
        zs.avail_in = chunk;
        in += chunk;
        left -= chunk;
        // Empty input still makes one pass with Z_FINISH, which writes a complete member holding
        // no data.
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        // Room left in the output means deflate has used up the piece; the last piece also runs on
        // until Z_STREAM_END, when the trailer is written.
        do {
            if (produced == out.size()) out.resize(out.size() * 2);
            const size_t room = std::min<size_t>(out.size() - produced, 1u << 30);
            // Set anew on each pass, as a resize may have moved the storage.
            zs.next_out = out.data() + produced;
            zs.avail_out = static_cast<uInt>(room);
            rc = deflate(&zs, flush);
            if (rc == Z_STREAM_ERROR) Fail("deflate", rc, zs);
            produced += room - zs.avail_out;
        } while (zs.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    } while (left > 0);
    out.resize(produced);
    return out;
}

std::shared_ptr<core::ThreadJob> GZipCompresser::CompressAsync(std::vector<uint8_t> bytes) {
    auto job = std::make_shared<core::ThreadJob>(0);
    engine::ThreadPool::QueueUserWorkItem([job, bytes = std::move(bytes)] {
        try {
            job->SetResult(Compress(bytes));
        } catch (...) {
            auto e = std::current_exception();
            engine::Debug::LogError("Job Exception: " + core::DescribeJobError(e));
            // The exception ends up in the job instead of leaving the worker's task.
            job->SetError(e);
        }
    });
    return job;
}

}  // namespace net
