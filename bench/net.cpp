// Networking hot paths beside their baselines: framing and decoding beside one copy of the body, gzip decoding beside
// raw zlib, the byte pool beside malloc, and channel round trips beside a raw blocking-socket echo.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <chrono>
#include <cstring>
#include <thread>
#include <algorithm>
#include <vector>

#include "bench/ratio.h"
#include "engine/log.h"
#include "net/bytes_allocator.h"
#include "net/gzip_compresser.h"
#include "net/gzip_decompresser.h"
#include "net/tcp_channel.h"
#include "net/tcp_stream_co_dec.h"
#include "net/test/echo_peer.h"
#include "net/wire_format.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Payload(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((i * 31) ^ (i >> 7));
    return b;
}

Bytes Frame(const Bytes& body, std::uint8_t flag = 0) {
    net::FrameHeader h;
    h.msgID = 1;
    h.flag = flag;
    net::ByteChunk c = net::EncodeFrame(h, "session", body);
    return Bytes(c.data(), c.data() + c.length());
}

// A received frame in the pieces the channel hands its framer (a receive of up to recvBufferSize
// bytes, in pool pieces of at most 10240), framed and decoded as the channel's tick does it, beside
// copying the frame's body once from the offset the framer meets it at into a pooled array's start.
// The second argument is the receive buffer's size: 65536 (the default) or 1024.
void FrameAndDecodeRatio(benchmark::State& state) {
    const Bytes frame = Frame(Payload(static_cast<std::size_t>(state.range(0))));
    const std::size_t piece = std::min<std::size_t>(static_cast<std::size_t>(state.range(1)),
                                                    net::BytesAllocator::MAX_ALLOCATE_LEN);
    net::TcpStreamCoDec framer;
    net::GZipDecompresser decoder;
    const std::size_t bodyLength = frame.size() - net::kFrameLengthSize;
    net::ByteChunk target = net::BytesAllocator::Shared().Get(static_cast<std::int32_t>(bodyLength));
    bench::RunRatio(
        state, state.range(0) <= 1024 ? 3.0 : 1.5, 1,
        [&] {
            for (std::size_t pos = 0; pos < frame.size(); pos += piece)
                framer.Decode(std::span(frame.data() + pos, std::min(piece, frame.size() - pos)));
            while (net::ByteChunk f = framer.GetReceivedObject()) decoder.AddDecompressJob(std::move(f));
            auto record = decoder.TryGetDataPackage();
            benchmark::DoNotOptimize(record->data.data());
            net::DataPackage::Return(std::move(record));
        },
        [&] {
            std::memcpy(target.data(), frame.data() + net::kFrameLengthSize, bodyLength);
            benchmark::ClobberMemory();
        },
        "one memcpy of the frame's body");
}
BENCHMARK(FrameAndDecodeRatio)->ArgsProduct({{1024, 64 * 1024}, {64 * 1024, 1024}});

void BM_GzipDecode(benchmark::State& state) {
    const Bytes plain = Payload(static_cast<std::size_t>(state.range(0)));
    const Bytes frame = Frame(net::GZipCompresser::Compress(plain), 1);
    net::GZipDecompresser decoder;
    for (auto _ : state) {
        net::ByteChunk body = net::BytesAllocator::Shared().Get(static_cast<std::int32_t>(frame.size() - 4));
        std::memcpy(body.data(), frame.data() + 4, frame.size() - 4);
        decoder.AddDecompressJob(std::move(body));
        auto record = decoder.TryGetDataPackage();
        if (record->e) state.SkipWithError(record->e->c_str());
        net::DataPackage::Return(std::move(record));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plain.size()));
}
BENCHMARK(BM_GzipDecode)->Arg(1024)->Arg(64 * 1024);

// Baseline: the same gzip body copied in as it arrives, then inflated by zlib into a buffer already
// large enough, with one inflate state reset for each body as the decoder keeps one.
void BM_ZlibInflateBaseline(benchmark::State& state) {
    const Bytes plain = Payload(static_cast<std::size_t>(state.range(0)));
    const Bytes gz = net::GZipCompresser::Compress(plain);
    Bytes in(gz.size()), out(plain.size());
    z_stream zs{};
    inflateInit2(&zs, 16 + MAX_WBITS);
    for (auto _ : state) {
        std::memcpy(in.data(), gz.data(), gz.size());
        inflateReset(&zs);
        zs.next_in = in.data();
        zs.avail_in = static_cast<uInt>(gz.size());
        zs.next_out = out.data();
        zs.avail_out = static_cast<uInt>(out.size());
        if (inflate(&zs, Z_FINISH) != Z_STREAM_END) state.SkipWithError("inflate");
        benchmark::ClobberMemory();
    }
    inflateEnd(&zs);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plain.size()));
}
BENCHMARK(BM_ZlibInflateBaseline)->Arg(1024)->Arg(64 * 1024);

constexpr int kSizes[] = {37, 1024, 700, 4000, 10240, 90, 2500, 512};

// Eight gets and returns of mixed sizes from the byte pool, beside malloc and free of the same sizes.
void BytePoolRatio(benchmark::State& state) {
    net::BytesAllocator pool;
    std::vector<net::ByteChunk> held(8);
    void* raw[8];
    bench::RunRatio(
        state, 1.5, 8,
        [&] {
            for (int i = 0; i < 8; ++i) held[i] = pool.Get(kSizes[i]);
            for (auto& c : held) c.Dispose();
        },
        [&] {
            for (int i = 0; i < 8; ++i) benchmark::DoNotOptimize(raw[i] = std::malloc(kSizes[i]));
            for (auto* p : raw) std::free(p);
        },
        "malloc and free of the same sizes");
}
BENCHMARK(BytePoolRatio);

using EchoServer = net::testing::EchoPeer;

// A channel connected to the server that counts the messages it delivers.
std::shared_ptr<net::TcpChannel> ConnectedChannel(const EchoServer& server, int& received) {
    engine::Logger::SetMainThread();
    auto channel = std::make_shared<net::TcpChannel>();
    channel->OnRevData = [&received](auto...) { ++received; };
    channel->Connect("127.0.0.1", server.port);
    while (!channel->IsConnected()) channel->Tick();
    return channel;
}

void BM_ChannelRoundTrip(benchmark::State& state) {
    EchoServer server;
    int received = 0;
    auto channel = ConnectedChannel(server, received);
    const Bytes body = Payload(1024);
    for (auto _ : state) {
        const int want = received + 1;
        channel->Send(0, 1, 0, 0, std::string_view("s"), 0, 0, 0, 0, 0, body);
        while (received < want) channel->Tick();
    }
    channel->Close();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChannelRoundTrip)->UseRealTime();

void BM_RawSocketEchoBaseline(benchmark::State& state) {
    EchoServer server;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(server.port));
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const Bytes frame = Frame(Payload(1024));
    Bytes back(frame.size());
    for (auto _ : state) {
        if (::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size())) break;
        std::size_t got = 0;
        while (got < back.size()) {
            const ssize_t n = ::recv(fd, back.data() + got, back.size() - got, 0);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawSocketEchoBaseline)->UseRealTime();

// A 100 KB reply while the channel ticks at 30 frames per second: the frames from the reply's
// arrival at the socket to its delivery (counter frames).
void ReplyOf100KBAt30Fps(benchmark::State& state) {
    EchoServer server;
    int received = 0;
    auto channel = ConnectedChannel(server, received);
    const Bytes body = Payload(100 * 1000);
    double frames = 0;
    for (auto _ : state) {
        const int want = received + 1;
        channel->Send(0, 1, 0, 0, std::string_view("s"), 0, 0, 0, 0, 0, body);
        channel->Tick();  // the send goes out; the echo comes back within a millisecond
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        int n = 0;
        while (received < want) {
            std::this_thread::sleep_for(std::chrono::microseconds(33333));
            channel->Tick();
            ++n;
        }
        frames += n;
    }
    channel->Close();
    state.counters["frames"] = frames / static_cast<double>(state.iterations());
}
BENCHMARK(ReplyOf100KBAt30Fps)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

// 200 channels each echoing 1000 messages of 100 bytes, all channels ticked in turn by the main
// thread: messages delivered per second (counter items_per_second).
void EchoesOf200Channels(benchmark::State& state) {
    constexpr int kChannels = 200, kEchoes = 1000;
    engine::Logger::SetMainThread();
    EchoServer server(kChannels);
    std::vector<std::shared_ptr<net::TcpChannel>> channels;
    std::vector<int> received(kChannels, 0);
    for (int i = 0; i < kChannels; ++i) {
        auto channel = std::make_shared<net::TcpChannel>();
        channel->OnRevData = [&received, i](auto...) { ++received[static_cast<std::size_t>(i)]; };
        channel->Connect("127.0.0.1", server.port);
        channels.push_back(channel);
    }
    for (bool all = false; !all;) {
        all = true;
        for (auto& c : channels) c->Tick(), all = all && c->IsConnected();
    }
    const Bytes body = Payload(100);
    for (auto _ : state) {
        std::fill(received.begin(), received.end(), 0);
        for (auto& c : channels)
            for (int k = 0; k < kEchoes; ++k) c->Send(0, 1, 0, 0, std::string_view("s"), 0, 0, 0, 0, 0, body);
        for (bool done = false; !done;) {
            done = true;
            for (int i = 0; i < kChannels; ++i) {
                channels[static_cast<std::size_t>(i)]->Tick();
                done = done && received[static_cast<std::size_t>(i)] == kEchoes;
            }
        }
    }
    for (auto& c : channels) c->Close();
    state.SetItemsProcessed(state.iterations() * kChannels * kEchoes);
}
BENCHMARK(EchoesOf200Channels)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
