/*
 * Exercises TcpChannel directly against a LoopbackPeer: connecting, queueing and batching of
 * sends, reassembly of received frames, lost connections, limits and closing. The test thread
 * ticks the channel, and the fixture records callbacks and log lines for the checks that follow.
 * Peer calls block, so where the channel must be ticked for them to finish they run on a second
 * thread through TickWhile. The last test checks the choice of address alone, with no sockets.
 */
#include "net/tcp_channel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "core/settings.h"
#include "engine/log.h"
#include "net/test/loopback_peer.h"
#include "net/test/net_test_util.h"

namespace net {
namespace {

using namespace std::chrono_literals;
using testing::Bytes;
using testing::LoopbackPeer;

// One call of OnRevData, kept for later checks. It owns copies of the session and body, because
// the callback gets a reference and a span that own nothing.
struct Message {
    FrameHeader header;
    std::string sessionID;
    Bytes data;
};

// A channel with recording callbacks and the log lines written while it runs.
class TcpChannelThreaded : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Logger::Reset();
        engine::Logger::SetMainThread();
        engine::Logger::AddCallback([this](const std::string& m, const std::string&, engine::LogType type) {
            // Makes every test fail if the channel logs a line of another type than Log, such as
            // an error.
            EXPECT_EQ(type, engine::LogType::Log) << m;
            log.push_back(m);
        });
        channel = std::make_shared<TcpChannel>();
        // Shortens the wait before a failed connect is reported, so failure tests don't need the
        // default five seconds.
        channel->SetConnectWatch(300ms);
        Record(*channel);
    }
    void TearDown() override {
        channel.reset();
        engine::Logger::Reset();
    }

    // Kept apart from SetUp because some tests build a channel of their own and need the same
    // recording on it.
    void Record(TcpChannel& ch) {
        ch.OnConnectFinish = [this](bool ok) { connects.push_back(ok); };
        ch.OnDisconnect = [this] { ++disconnects; };
        ch.OnRevData = [this](std::int32_t userID, std::int32_t msgID, std::int32_t roomID,
                              std::int32_t requestID, std::int32_t sequence, std::int32_t flag,
                              std::int32_t apk, std::int32_t res, std::int32_t data,
                              const std::string& session, std::span<const std::uint8_t> body) {
            // The callback passes the flag as a 32-bit integer, while the header holds a byte.
            FrameHeader h{userID, msgID, roomID, requestID, sequence, static_cast<std::uint8_t>(flag),
                          apk,    res,   data};
            messages.push_back({h, session, Bytes(body.begin(), body.end())});
        };
    }

    // Ticks until the condition holds; false after the deadline.
    template <class Pred>
    bool TickUntil(Pred pred, std::chrono::milliseconds limit = 5s) {
        // The condition is evaluated before each tick and once more at the end, so a condition
        // that counts its own calls reads one higher than the number of ticks.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!pred()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            channel->Tick();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    // Runs the peer's side on a thread of its own and ticks the channel until it is done.
    template <class Work>
    bool TickWhile(Work work, std::chrono::milliseconds limit = 5s) {
        std::atomic<bool> done{false};
        // Declared after `done`, so the thread is joined before the flag goes away. That join
        // happens before this function returns, so callers can read what `work` stored without a
        // lock.
        std::jthread peerSide([&] {
            try {
                work();
            } catch (const std::exception& e) {
                // An exception leaving the thread function would end the process, so it is turned
                // into a test failure. `done` is still set afterwards, and the ticking stops at
                // once.
                ADD_FAILURE() << "peer: " << e.what();
            }
            done = true;
        });
        const bool finished = TickUntil([&] { return done.load(); }, limit);
        return finished;
    }
    // For checks that something does not happen: it ticks for the full span and never stops early.
    void TickFor(std::chrono::milliseconds span) {
        const auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end) channel->Tick(), std::this_thread::sleep_for(1ms);
    }

    void ConnectTo(LoopbackPeer& peer) {
        channel->Connect("127.0.0.1", peer.port());
        // The channel has to be ticked until it reports the connection. The peer can accept
        // afterwards, because the finished handshake waits in its listen queue.
        ASSERT_TRUE(TickUntil([&] { return channel->IsConnected(); }));
        ASSERT_TRUE(peer.Accept());
    }

    void Send(std::int32_t msgID, const Bytes& body, std::string_view session = "s") {
        // Gives the header {1, msgID, 2, 3, 4, 0, 5, 6, 7} that the tests expect. The 0 after the
        // session is the flag, and the 4 behind it is the sequence.
        channel->Send(1, msgID, 2, 3, session, 0, 4, 5, 6, 7, body);
    }

    bool Logged(std::string_view prefix) const {
        return std::any_of(log.begin(), log.end(),
                           [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }

    std::shared_ptr<TcpChannel> channel;
    std::vector<std::string> log;
    std::vector<bool> connects;
    int disconnects = 0;
    std::vector<Message> messages;
};

TEST_F(TcpChannelThreaded, FramesSentWhileConnectingGoOutInOrder) {
    // Message 1 must never show up: the first frame the peer reads below is message 2.
    LoopbackPeer peer;
    Send(1, {});  // never connected: dropped
    channel->Connect("127.0.0.1", peer.port());
    EXPECT_EQ(channel->state(), TcpChannel::ConnectionState::CONNECTING);
    Send(2, testing::ToBytes("first"), "abc");
    Send(3, Bytes(3000, 9));
    channel->Connect("127.0.0.1", 1);  // ignored while connecting
    ASSERT_TRUE(TickUntil([&] { return channel->IsConnected(); }));
    ASSERT_TRUE(peer.Accept());
    Send(4, {});
    channel->Connect("127.0.0.1", 1);  // ignored while connected
    EXPECT_TRUE(channel->IsConnected());
    // Exact comparison, spelling included. The single pair of lines also shows that the two extra
    // Connect calls did nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"socket begin connect", "socket connect finsh"}));
    EXPECT_EQ(connects, std::vector<bool>{true});

    std::vector<Bytes> got;
    ASSERT_TRUE(TickWhile([&] {
        for (int i = 0; i < 3; ++i) got.push_back(peer.ReadFrame());
    }));
    EXPECT_EQ(got[0], testing::Frame({1, 2, 2, 3, 4, 0, 5, 6, 7}, "abc", testing::ToBytes("first")));
    // The message id sits at byte 8, after the 4-byte length prefix and the 4-byte user id.
    EXPECT_EQ(ReadInt32BE(got[1].data() + 8), 3);
    // 38 bytes are fixed: the prefix of 4 and 34 of header. The session "s" adds 1 and the body
    // 3000.
    EXPECT_EQ(got[1].size(), 38u + 1 + 3000);
    EXPECT_EQ(ReadInt32BE(got[2].data() + 8), 4);
}

TEST_F(TcpChannelThreaded, AFrameWrittenInPartsIsFinishedBeforeTheNext) {
    LoopbackPeer peer;
    ConnectTo(peer);
    // Far more than the socket buffers hold, so the first send writes only part of it.
    Bytes big(8 << 20);
    // The pattern runs through all 256 byte values before it repeats, so lost, doubled or shifted
    // bytes show up unless the shift is a multiple of 256.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7);
    Send(1, big);
    Send(2, testing::ToBytes("after"));
    std::vector<Bytes> got;
    ASSERT_TRUE(TickWhile(
        [&] {
            std::this_thread::sleep_for(50ms);  // let the first write fill the buffers
            // The 20 s read fits inside the 30 s limit given to TickWhile, so ticking goes on for
            // as long as the peer may need.
            got.push_back(peer.ReadFrame(20s));
            got.push_back(peer.ReadFrame());
        },
        30s));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], testing::Frame({1, 1, 2, 3, 4, 0, 5, 6, 7}, "s", big));
    // Message 2 was queued while the big frame was unfinished. Any byte of it mixed into the first
    // frame would break one of the two comparisons.
    EXPECT_EQ(got[1], testing::Frame({1, 2, 2, 3, 4, 0, 5, 6, 7}, "s", testing::ToBytes("after")));
}

TEST_F(TcpChannelThreaded, OneSendCarriesEveryQueuedFrameThatFitsIn64KiB) {
    LoopbackPeer peer;
    ConnectTo(peer);
    // Frames of 3039 bytes: 21 fit in 64 KiB, the 22nd would not.
    for (int i = 0; i < 25; ++i) Send(i, Bytes(3000, static_cast<std::uint8_t>(i)));
    channel->Tick();  // one send starts, carrying the first 21 frames
    // 21 frames make 63,819 bytes, under the 65,536 of 64 KiB; a 22nd would make 66,858.
    for (int i = 0; i < 21; ++i) {
        const Bytes frame = peer.ReadFrame();  // no tick in between: all came with that one send
        ASSERT_EQ(ReadInt32BE(frame.data() + 8), i);
        EXPECT_EQ(frame.size(), 3039u);
        // The body is filled with the loop index, so the last byte shows which frame it ends.
        EXPECT_EQ(frame.back(), i);
    }
    std::vector<int> rest;
    // The last four frames didn't fit in the first send, so the channel has to be ticked while the
    // peer reads them.
    ASSERT_TRUE(TickWhile([&] {
        for (int i = 0; i < 4; ++i) rest.push_back(ReadInt32BE(peer.ReadFrame().data() + 8));
    }));
    EXPECT_EQ(rest, (std::vector<int>{21, 22, 23, 24}));
}

TEST_F(TcpChannelThreaded, OneReceivePerTickTakesUpToTheReceiveBufferSize) {
    struct Case {
        std::int32_t recvBufferSize;
        int fewestTicks;  // one receive per tick: a 100 KB reply needs at least this many
        int mostTicks;
    };
    const Bytes body(100 * 1000, 5);
    const Bytes reply = testing::Frame({}, "s", body);
    // The reply is 4 + 34 + 1 + 100,000 = 100,039 bytes. At 1024 bytes per receive that takes at
    // least 98 receives, and so 98 ticks. The default buffer size must manage it in 30 or fewer.
    for (const Case c : {Case{1024, 98, 100000}, Case{NetLimits{}.recvBufferSize, 2, 30}}) {
        SCOPED_TRACE(c.recvBufferSize);
        // The wait below ends on the first message, so one left from the previous case would end
        // it at once.
        messages.clear();
        channel = std::make_shared<TcpChannel>();
        Record(*channel);
        NetLimits limits;
        limits.recvBufferSize = c.recvBufferSize;
        channel->SetLimits(limits);
        LoopbackPeer peer;
        ConnectTo(peer);
        // The write runs on its own thread because it can block when the buffers are full, and
        // only this thread's ticks empty them. The thread is declared after the peer and so joined
        // before the peer is destroyed.
        std::jthread writer([&] { peer.Write(reply); });
        int ticks = 0;
        ASSERT_TRUE(TickUntil([&] {
            ++ticks;
            return !messages.empty();
        }, 20s));
        EXPECT_EQ(messages[0].data, body);
        EXPECT_GE(ticks, c.fewestTicks);
        EXPECT_LE(ticks, c.mostTicks);
        channel->Close();
    }
}

TEST_F(TcpChannelThreaded, ServerCloseDuringASendWaitsForTheFrame) {
    LoopbackPeer peer;
    ConnectTo(peer);
    const Bytes big(8 << 20, 1);
    // 8 MiB is more than the socket buffers take. With the peer not reading yet, the send is still
    // unfinished when the peer shuts its side down.
    Send(1, big);
    TickFor(20ms);
    peer.ShutdownWrite();
    TickFor(50ms);  // the close arrives while the frame is still going out
    EXPECT_TRUE(channel->IsConnected());
    Bytes got;
    // Only now does the peer read, which lets the rest of the frame out. The disconnect may be
    // reported after that, and once.
    ASSERT_TRUE(TickWhile([&] { got = peer.ReadFrame(20s); }, 30s));
    ASSERT_TRUE(TickUntil([&] { return disconnects == 1; }));
    // 39 is the 38 fixed bytes plus the one-character session.
    EXPECT_EQ(got.size(), big.size() + 39);
    EXPECT_TRUE(Logged("Server Active Close Connection"));
}

TEST_F(TcpChannelThreaded, DeliversMessagesArrivingInAnyPieces) {
    LoopbackPeer peer;
    ConnectTo(peer);
    Bytes stream;
    std::vector<Message> sent;
    for (int i = 0; i < 6; ++i) {
        // Odd messages carry flag 1 and a gzip body, even ones are plain. The first body is empty
        // and the room ids are zero or negative, so the edge values go through the same path.
        FrameHeader h{i, 100 + i, -i, 7, 8, static_cast<std::uint8_t>(i % 2), 1, 2, 3};
        const Bytes body(static_cast<std::size_t>(i * 900), static_cast<std::uint8_t>(i));
        // Keeps the unpacked body, since that is what the channel must deliver whatever the flag
        // says.
        sent.push_back({h, "sess" + std::to_string(i), body});
        const Bytes frame = testing::Frame(h, sent.back().sessionID, h.flag ? testing::Gzip(body) : body);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    // Byte by byte first, then the rest at once.
    for (std::size_t i = 0; i < 50; ++i) peer.Write({stream[i]});
    peer.Write(Bytes(stream.begin() + 50, stream.end()));
    ASSERT_TRUE(TickUntil([&] { return messages.size() == sent.size(); }));
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(messages[i].header.msgID, sent[i].header.msgID);
        EXPECT_EQ(messages[i].header.roomID, sent[i].header.roomID);
        EXPECT_EQ(messages[i].header.flag, sent[i].header.flag);
        EXPECT_EQ(messages[i].sessionID, sent[i].sessionID);
        EXPECT_EQ(messages[i].data, sent[i].data);
    }
    EXPECT_TRUE(channel->IsConnected());
    EXPECT_EQ(disconnects, 0);
}

TEST_F(TcpChannelThreaded, LostConnectionsEndWithTheirLogLineAndOnDisconnect) {
    struct Case {
        std::string name;
        Bytes fromServer;  // written before the server closes, if it does
        bool serverCloses;
        std::string line;
    };
    // Flag 1 announces gzip, but the body is plain text, so unpacking it must fail.
    Bytes corrupt = testing::Frame({0, 0, 0, 0, 0, 1}, "", testing::ToBytes("not gzip at all"));
    Bytes tooShort(4 + 5, 0);  // a whole frame of 5 bytes, shorter than its header
    WriteInt32BE(tooShort.data(), 5);
    Bytes empty(4, 0);  // a frame of no bytes at all
    Bytes tooLong(4);
    // Only the prefix is sent. The length must be refused from these four bytes alone, without
    // waiting for a body.
    WriteInt32BE(tooLong.data(), 1 << 30);
    const std::vector<Case> cases = {
        {"server closes", {}, true, "Server Active Close Connection"},
        {"corrupt gzip body", corrupt, false, "GZip Error: "},
        {"frame shorter than its header", tooShort, false, "GZip Error: frame shorter than its header"},
        {"empty frame", empty, false, "GZip Error: frame shorter than its header"},
        {"length above the maximum", tooLong, false, "Tcp Frame Error: "},
    };
    // One channel serves all the cases, so each round also shows that it can connect again after a
    // loss. Log and count are cleared to keep the rounds apart.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        disconnects = 0;
        LoopbackPeer peer;
        ConnectTo(peer);
        const Bytes good = testing::Frame({}, "", testing::ToBytes("before"));
        // The good frame goes out in the same write as the bad bytes. It must still be delivered
        // before the connection ends.
        Bytes all = good;
        all.insert(all.end(), c.fromServer.begin(), c.fromServer.end());
        peer.Write(all);
        if (c.serverCloses) peer.CloseConnection();
        ASSERT_TRUE(TickUntil([&] { return disconnects == 1; }));
        EXPECT_FALSE(channel->IsConnected());
        EXPECT_TRUE(Logged(c.line));
        EXPECT_EQ(log.back(), "Socket Shutdown");
        EXPECT_EQ(messages.back().data, testing::ToBytes("before"));
        // When the server closed, the peer has no connection left to read from, so this check is
        // only for the cases that the channel ended itself.
        if (!c.serverCloses) {
            EXPECT_THROW(peer.Read(1), std::runtime_error);  // the channel closed its socket
        }
        // Further ticks after the loss must not report it a second time.
        TickFor(20ms);
        EXPECT_EQ(disconnects, 1);
    }
}

TEST_F(TcpChannelThreaded, TheLargestFrameComesFromTheSettings) {
    ASSERT_TRUE(core::Settings::LoadFromText(R"({"maxFrameLength": 100})"));
    channel = std::make_shared<TcpChannel>();
    // The settings are reset before the channel is used, so the limit has to be the one taken when
    // the channel was constructed.
    core::Settings::Reset();
    Record(*channel);
    LoopbackPeer peer;
    ConnectTo(peer);
    // The 34 header bytes count towards the length: 66 + 34 = 100 is just allowed, and 67 + 34 =
    // 101 is one too many.
    peer.Write(testing::Frame({}, "", Bytes(66, 1)));  // L = 100
    peer.Write(testing::Frame({}, "", Bytes(67, 2)));  // L = 101
    ASSERT_TRUE(TickUntil([&] { return disconnects == 1; }));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].data.size(), 66u);
    EXPECT_TRUE(Logged("Tcp Frame Error: "));
}

TEST_F(TcpChannelThreaded, UnhandledMessagesAreTakenAndTheirBuffersReturned) {
    LoopbackPeer peer;
    ConnectTo(peer);
    // With no handler set, messages must still be decoded and dropped; otherwise their pooled
    // buffers would stay in use.
    channel->OnRevData = nullptr;
    Bytes stream;
    for (int i = 0; i < 20; ++i) {
        // Unpacked bodies grow from 3000 to 12,500 bytes, so the pool has to serve a range of
        // sizes.
        const Bytes frame = testing::Frame({0, i, 0, 0, 0, 1}, "s", testing::Gzip(Bytes(3000 + i * 500, 7)));
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    peer.Write(stream);
    Send(1, Bytes(20000, 3));
    ASSERT_TRUE(TickWhile([&] { peer.ReadFrame(); }));
    // Gives the channel time to take in whatever part of the stream is left after the send.
    TickFor(100ms);
    // Received pieces, cut frames, bodies and sent frames all went back to the pool.
    EXPECT_TRUE(testing::AllReturned(BytesAllocator::Shared()));
    // The check above ran while still connected, so even an idle open channel may hold no pooled
    // bytes. It is repeated after Close.
    channel->Close();
    TickFor(20ms);
    EXPECT_TRUE(testing::AllReturned(BytesAllocator::Shared()));
    EXPECT_TRUE(channel->state() == TcpChannel::ConnectionState::STOPPED);
}

TEST_F(TcpChannelThreaded, RefusedConnectionFailsWhenTheWatchEnds) {
    int port;
    {
        // Binding and then closing a listener yields a port number on which nothing listens any
        // more, so the connect is refused.
        LoopbackPeer closed;
        port = closed.port();
    }
    channel->Connect("127.0.0.1", port);
    ASSERT_TRUE(TickUntil([&] { return !connects.empty(); }));
    EXPECT_EQ(connects, std::vector<bool>{false});
    EXPECT_EQ(channel->state(), TcpChannel::ConnectionState::STOPPED);
    EXPECT_TRUE(Logged("Tcp Connect Failed "));
    // A connection that never came up doesn't count as lost: only OnConnectFinish(false) is
    // called.
    EXPECT_EQ(disconnects, 0);
    // The failure must be reported once, not again on later ticks.
    TickFor(20ms);
    EXPECT_EQ(connects.size(), 1u);
}

TEST_F(TcpChannelThreaded, RefusedConnectionIsReportedAfterFiveSeconds) {
    int port;
    {
        LoopbackPeer closed;
        port = closed.port();
    }
    // This channel keeps its default watch, unlike the fixture's. TickUntil ticks only the
    // fixture's channel, hence the loop of its own below.
    auto plain = std::make_shared<TcpChannel>();
    Record(*plain);
    const auto start = std::chrono::steady_clock::now();
    plain->Connect("127.0.0.1", port);
    while (connects.empty() && std::chrono::steady_clock::now() - start < 8s) {
        plain->Tick();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(connects, std::vector<bool>{false});
    // Loopback refuses at once, so the five seconds can only come from the channel holding the
    // result back until its watch ends.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 5s);
}

TEST_F(TcpChannelThreaded, CloseWhileConnectingThenConnectAgain) {
    LoopbackPeer peer;
    channel->Connect("127.0.0.1", peer.port());
    // No tick has run yet, so the attempt is dropped before any outcome could be delivered.
    channel->Close();
    EXPECT_EQ(channel->state(), TcpChannel::ConnectionState::STOPPED);
    Send(1, {});     // closed: dropped
    TickFor(400ms);  // past the watch: neither outcome of the closed attempt shows
    EXPECT_TRUE(connects.empty());
    if (peer.Pending(100ms)) {  // the handshake may have completed before the close
        // Takes the leftover connection out of the queue; otherwise the Accept further down would
        // return it instead of the new one.
        ASSERT_TRUE(peer.Accept());
        EXPECT_THROW(peer.Read(1), std::runtime_error);
    }

    channel->Connect("127.0.0.1", peer.port());
    Send(2, {});
    ASSERT_TRUE(TickUntil([&] { return channel->IsConnected(); }));
    ASSERT_TRUE(peer.Accept());
    // Message 2 comes first on the new connection, so message 1, sent while closed, was not kept
    // for it.
    ASSERT_TRUE(TickWhile([&] { EXPECT_EQ(ReadInt32BE(peer.ReadFrame().data() + 8), 2); }));
    // Longer than the 300 ms watch, which must not turn the successful connect into a failure
    // afterwards.
    TickFor(400ms);
    EXPECT_EQ(connects, std::vector<bool>{true});
    EXPECT_TRUE(channel->IsConnected());
}

TEST_F(TcpChannelThreaded, CallbacksMayCloseOrDropTheChannel) {
    LoopbackPeer peer;
    ConnectTo(peer);
    Bytes two = testing::Frame({0, 1}, "", {});
    const Bytes second = testing::Frame({0, 2}, "", {});
    two.insert(two.end(), second.begin(), second.end());

    // A close from inside OnRevData still lets the messages decoded in this tick through.
    channel->OnRevData = [&](auto, std::int32_t msgID, auto, auto, auto, auto, auto, auto, auto, auto&,
                             auto) {
        messages.push_back({FrameHeader{0, msgID}, "", {}});
        channel->Close();
    };
    peer.Write(two);
    ASSERT_TRUE(TickUntil([&] { return !messages.empty(); }));
    // The handler closed the channel on the first message, yet the second was delivered by the
    // same tick.
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(disconnects, 0);

    // Dropping the last owner from inside a callback.
    LoopbackPeer other;
    // The channel destroys its last owner while its own Tick is still running, so Tick has to keep
    // the object alive until it returns.
    channel->OnConnectFinish = [&](bool) { channel.reset(); };
    channel->Connect("127.0.0.1", other.port());
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // The pointer is tested before each tick because the callback empties it.
    while (channel && std::chrono::steady_clock::now() < deadline)
        channel->Tick(), std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(channel);
}

TEST_F(TcpChannelThreaded, ResolvesToTheLastIPv6Address) {
    LoopbackPeer v6(true);
    channel->SetResolver([](const std::string& name) {
        EXPECT_EQ(name, "game.test");
        return std::vector<asio::ip::address>{asio::ip::make_address("127.0.0.1"),
                                              asio::ip::make_address("::2"), asio::ip::make_address("::1")};
    });
    channel->Connect("game.test", v6.port());
    ASSERT_TRUE(TickUntil([&] { return channel->IsConnected(); }));
    EXPECT_TRUE(v6.Accept());
}

TEST_F(TcpChannelThreaded, ConnectAndSendRejectBadArguments) {
    // A resolver that finds nothing must make Connect throw, not start an attempt.
    channel->SetResolver([](const std::string&) { return std::vector<asio::ip::address>{}; });
    EXPECT_THROW(channel->Connect("nowhere.test", 80), std::runtime_error);
    EXPECT_THROW(channel->Connect("127.0.0.1", 65536), std::invalid_argument);
    EXPECT_THROW(channel->Connect("127.0.0.1", -1), std::invalid_argument);
    // None of the rejected calls may leave a trace: the state is still STOPPED and not even
    // "socket begin connect" was logged.
    EXPECT_EQ(channel->state(), TcpChannel::ConnectionState::STOPPED);
    EXPECT_TRUE(log.empty());

    LoopbackPeer peer;
    // The bad sends are tried on a channel that is connecting, where frames are queued, because a
    // stopped channel drops them.
    channel->Connect("127.0.0.1", peer.port());
    EXPECT_THROW(channel->Send(0, 0, 0, 0, std::nullopt, 0, 0, 0, 0, 0, {}), std::invalid_argument);
    EXPECT_THROW(Send(0, {}, std::string(256, 'x')), std::invalid_argument);
}

TEST(ChooseAddress, PrefersTheLastIPv6ElseTheFirstIPv4) {
    using asio::ip::make_address;
    struct Case {
        std::vector<std::string> addresses;
        std::string chosen;
    };
    // The second row has an IPv6 address on both sides of the IPv4 one, which tells "last" from
    // "first". The third shows that IPv6 wins even when IPv4 is listed before it.
    const std::vector<Case> cases = {
        {{"10.0.0.1", "10.0.0.2"}, "10.0.0.1"},
        {{"::5", "10.0.0.1", "::6"}, "::6"},
        {{"10.0.0.1", "::5"}, "::5"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        std::vector<asio::ip::address> list;
        for (const auto& a : c.addresses) list.push_back(make_address(a));
        const auto chosen = ChooseAddress(list);
        // An empty list gives no address at all; it is mapped to "" here so that it fits the
        // table.
        EXPECT_EQ(chosen ? chosen->to_string() : "", c.chosen);
    }
}

}  // namespace
}  // namespace net
