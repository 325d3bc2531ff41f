#include "net/gzip_decompresser.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace net {

namespace {

// Valid UTF-8 is kept; each byte that starts no valid sequence becomes U+FFFD. Written over out, whose
// storage a recycled record brings along.
void DecodeUtf8(std::string_view in, std::string& out) {
    out.clear();
    out.reserve(in.size());
    const auto* s = reinterpret_cast<const unsigned char*>(in.data());
    const std::size_t n = in.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        std::size_t len = 0;
        std::uint32_t min = 0;
        if (c < 0x80)
            len = 1;
        else if ((c & 0xE0) == 0xC0)
            len = 2, min = 0x80;
        else if ((c & 0xF0) == 0xE0)
            len = 3, min = 0x800;
        else if ((c & 0xF8) == 0xF0)
            len = 4, min = 0x10000;
        bool ok = len > 0 && i + len <= n;
        std::uint32_t cp = len == 1 ? c : (c & (0x7F >> len));
        for (std::size_t k = 1; ok && k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if (ok && len > 1 && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (ok) {
            out.append(in.substr(i, len));
            i += len;
        } else {
            out.append("\xEF\xBF\xBD");
            ++i;
        }
    }
}

// The length a gzip body says it inflates to, read from its last member's trailer, when that length
// could be true of a single member: deflate expands by about 1032 to 1 at most.
std::int64_t ClaimedLength(std::span<const std::uint8_t> body) {
    constexpr std::size_t kSmallestMember = 18;  // header and trailer
    if (body.size() < kSmallestMember) return -1;
    const std::uint8_t* t = body.data() + body.size() - 4;
    const std::int64_t claimed =
        std::int64_t{t[0]} | std::int64_t{t[1]} << 8 | std::int64_t{t[2]} << 16 | std::int64_t{t[3]} << 24;
    return claimed <= static_cast<std::int64_t>(body.size()) * 1100 ? claimed : -1;
}

// Readies the kept inflate state for a new body.
void Restart(z_stream& zs, std::span<const std::uint8_t> body) {
    if (inflateReset(&zs) != Z_OK) throw std::runtime_error("cannot restart gzip inflate");
    zs.next_in = const_cast<Bytef*>(body.data());
    zs.avail_in = static_cast<uInt>(body.size());
}

}  // namespace

// One inflate state per decoder, reset for each body, so that a message costs no inflate set-up.
struct GZipDecompresser::InflateStream {
    z_stream zs{};
    InflateStream() {
        if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) throw std::runtime_error("cannot start gzip inflate");
    }
    ~InflateStream() { inflateEnd(&zs); }
};

GZipDecompresser::~GZipDecompresser() {
    Destroy();
}

GZipDecompresser::GZipDecompresser(std::int32_t maxInflatedLength, BytesAllocator& pool)
    : _pool(pool), _maxInflatedLength(maxInflatedLength) {}

std::int32_t GZipDecompresser::GrownBufferSize() const {
    // Grown past the cap by one byte at most, so that an over-long body is seen.
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(std::int64_t{_bufferSize} * 2, std::int64_t{_maxInflatedLength} + 1));
}

ByteChunk GZipDecompresser::Inflate(std::span<const std::uint8_t> body) {
    if (!_inflate) _inflate = std::make_unique<InflateStream>();
    z_stream& zs = _inflate->zs;
    // Most bodies are one member whose trailer tells the inflated length: inflated straight into a
    // pooled chunk of that length, they take no copy. Anything else (several members, a wrong length,
    // a damaged stream) is inflated again below, which decides the result and the error.
    const std::int64_t claimed = ClaimedLength(body);
    if (claimed > 0 && claimed <= _maxInflatedLength) {
        ByteChunk out = _pool.Get(static_cast<std::int32_t>(claimed));
        Restart(zs, body);
        zs.next_out = out.data();
        zs.avail_out = static_cast<uInt>(claimed);
        if (inflate(&zs, Z_FINISH) == Z_STREAM_END && zs.avail_in == 0 && zs.avail_out == 0) {
            // The scratch buffer keeps the size it would have grown to had the body gone through it.
            while (claimed >= _bufferSize) _bufferSize = GrownBufferSize();
            return out;
        }
    }
    const std::int32_t inflated = InflateToBuffer(body);
    ByteChunk out = _pool.Get(inflated);
    std::memcpy(out.data(), Buffer.get(), static_cast<std::size_t>(inflated));
    return out;
}

std::int32_t GZipDecompresser::InflateToBuffer(std::span<const std::uint8_t> body) {
    z_stream& zs = _inflate->zs;
    if (_bufferAllocated < _bufferSize) {
        Buffer = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(_bufferSize));
        _bufferAllocated = _bufferSize;
    }
    Restart(zs, body);
    std::int64_t filled = 0;
    bool ended = false;
    while (!ended) {
        zs.next_out = Buffer.get() + filled;
        zs.avail_out = static_cast<uInt>(_bufferSize - filled);
        const int ret = inflate(&zs, Z_NO_FLUSH);
        filled = _bufferSize - zs.avail_out;
        if (ret == Z_STREAM_END) {
            // Concatenated gzip members read as one body, as gzip readers do.
            if (zs.avail_in > 0) {
                if (inflateReset(&zs) != Z_OK) throw std::runtime_error("cannot restart gzip inflate");
            } else {
                ended = true;
            }
        } else if (ret == Z_BUF_ERROR && zs.avail_out > 0) {
            throw std::runtime_error("unexpected end of gzip data");
        } else if (ret != Z_OK && ret != Z_BUF_ERROR) {
            throw std::runtime_error(zs.msg ? zs.msg : "invalid gzip data");
        }
        if (filled > _maxInflatedLength)
            throw std::runtime_error("gzip body inflates to more than " + std::to_string(_maxInflatedLength) +
                                     " bytes");
        if (filled == _bufferSize) {
            const std::int32_t size = GrownBufferSize();
            auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(size));
            std::memcpy(grown.get(), Buffer.get(), static_cast<std::size_t>(filled));
            Buffer = std::move(grown);
            _bufferSize = _bufferAllocated = size;
        }
    }
    return static_cast<std::int32_t>(filled);
}

void GZipDecompresser::AddDecompressJob(ByteChunk frame) {
    DoGZipDecompresser(std::move(frame));
}

DataPackage* GZipDecompresser::DoGZipDecompresser(ByteChunk frame) {
    std::unique_ptr<DataPackage> r = DataPackage::Get();
    r->data.Dispose();
    r->msgLen = 0;
    r->e.reset();
    try {
        const std::uint8_t* p = frame.data();
        const std::int32_t L = frame.length();
        if (L < kFrameHeaderSize) throw std::runtime_error("frame shorter than its header");
        r->userID = ReadInt32BE(p);
        r->msgID = ReadInt32BE(p + 4);
        r->roomID = ReadInt32BE(p + 8);
        r->requestID = ReadInt32BE(p + 12);
        r->sequence = ReadInt32BE(p + 16);
        r->flag = p[20];
        r->apkVersion = ReadInt32BE(p + 21);
        r->resVersion = ReadInt32BE(p + 25);
        r->dataVersion = ReadInt32BE(p + 29);
        const std::int32_t n = p[33];
        if (n > L - kFrameHeaderSize) throw std::runtime_error("frame shorter than its session id");
        DecodeUtf8(std::string_view(reinterpret_cast<const char*>(p + kFrameHeaderSize), n), r->sessionID);
        const std::span<const std::uint8_t> body(p + kFrameHeaderSize + n,
                                                 static_cast<std::size_t>(L - kFrameHeaderSize - n));
        if (r->flag & 1) {
            r->data = Inflate(body);
        } else {
            // The body stays where the framer cut it: the record takes the frame's chunk, narrowed.
            const auto skip = static_cast<std::int32_t>(body.data() - frame.data());
            const auto size = static_cast<std::int32_t>(body.size());
            r->data = std::move(frame);
            r->data.Narrow(skip, size);
        }
        r->msgLen = r->data.length();
    } catch (const std::exception& ex) {
        r->data.Dispose();
        r->msgLen = 0;
        r->e = ex.what();
    }
    frame.Dispose();
    DataPackage* raw = r.get();
    std::lock_guard lock(_queueLock);
    DecompressOutputQueue.push_back(std::move(r));
    return raw;
}

std::unique_ptr<DataPackage> GZipDecompresser::TryGetDataPackage() {
    std::lock_guard lock(_queueLock);
    if (DecompressOutputQueue.empty()) return nullptr;
    return DecompressOutputQueue.take_front();
}

void GZipDecompresser::Destroy() {
    std::lock_guard lock(_queueLock);
    while (!DecompressOutputQueue.empty()) DataPackage::Return(DecompressOutputQueue.take_front());
}

}  // namespace net
