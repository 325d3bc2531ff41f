// A channel that is warmed up sends frames and delivers messages without allocating: every operator
// new of the process (I/O thread included) is counted while a send and receive loop runs against an
// echoing peer.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/log.h"
#include "net/tcp_channel.h"
#include "net/test/echo_peer.h"

namespace {

std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

void* Allocate(std::size_t size, std::size_t align) {
    if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
    void* p = align <= alignof(std::max_align_t) ? std::malloc(size ? size : 1)
                                                 : std::aligned_alloc(align, (size + align - 1) / align * align);
    if (!p) throw std::bad_alloc();
    return p;
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size, alignof(std::max_align_t)); }
void* operator new[](std::size_t size) { return Allocate(size, alignof(std::max_align_t)); }
void* operator new(std::size_t size, std::align_val_t align) { return Allocate(size, static_cast<std::size_t>(align)); }
void* operator new[](std::size_t size, std::align_val_t align) {
    return Allocate(size, static_cast<std::size_t>(align));
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace net {
namespace {

TEST(TcpChannelAllocations, SendAndReceiveAllocateNothingOnceWarm) {
    engine::Logger::Reset();
    engine::Logger::SetMainThread();
    testing::EchoPeer peer;
    auto channel = std::make_shared<TcpChannel>();
    int received = 0;
    std::size_t lastLength = 0;
    channel->OnRevData = [&](std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                             std::int32_t, std::int32_t, std::int32_t, const std::string& session,
                             std::span<const std::uint8_t> body) {
        ++received;
        lastLength = session.size() + body.size();
    };
    channel->Connect("127.0.0.1", peer.port);
    while (!channel->IsConnected()) channel->Tick();

    const std::string session = "a-session-id-longer-than-fifteen-bytes";
    std::uint8_t body[700] = {};
    auto roundTrip = [&] {
        const int want = received + 1;
        channel->Send(1, 2, 3, 4, std::string_view(session), 0, 5, 6, 7, 8, body);
        while (received < want) channel->Tick();
    };
    for (int i = 0; i < 300; ++i) roundTrip();  // pools, queues and caches grow to the flow
    // A window of round trips allocates nothing. The one allowed exception is the byte pool adding an
    // array when pieces split unusually leave no free chunk long enough (it grows to the working size
    // and stops): then the next window must be clean.
    long allocations = 0;
    for (int window = 0; window < 5; ++window) {
        const std::size_t arrays = BytesAllocator::Shared().ArrayCount();
        gAllocations = 0;
        gCounting = true;
        for (int i = 0; i < 300; ++i) roundTrip();
        gCounting = false;
        allocations = gAllocations.load();
        if (allocations == 0) break;
        ASSERT_GT(BytesAllocator::Shared().ArrayCount(), arrays) << allocations << " allocations, not the pool's";
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(lastLength, session.size() + sizeof body);
    channel->Close();
    engine::Logger::Reset();
}

}  // namespace
}  // namespace net
