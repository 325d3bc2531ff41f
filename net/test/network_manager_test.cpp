/*
 * Tests the channel registry as a component on a game object, with the player's steps doing the
 * ticking. The tests create channels by tag, connect some of them to a LoopbackPeer and step the
 * player until a condition holds. They cover lookup by tag, the closing of channels when the
 * object is destroyed, and what happens when a callback adds a channel or throws during a tick.
 */
#include "net/network_manager.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/clock.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/player.h"
#include "net/test/loopback_peer.h"

namespace net {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackPeer;

// The object and the manager are held as plain pointers because the fixture doesn't own them.
// After a test destroys the object, `manager` must not be used again.
class NetworkManagerThreaded : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Logger::Reset();
        engine::Logger::SetMainThread();
        player = std::make_unique<engine::Player>(std::make_shared<engine::ManualClock>());
        object = engine::GameObject::Create("GameManager");
        manager = object->AddComponent<NetworkManager>();
        player->Step();
    }
    void TearDown() override {
        player.reset();
        engine::Logger::Reset();
    }
    template <class Pred>
    bool StepUntil(Pred pred) {
        // The deadline uses the real clock, since sockets need real time whatever clock the player
        // runs on. A condition that already holds costs no step.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!pred()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            player->Step();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    std::unique_ptr<engine::Player> player;
    engine::GameObject* object = nullptr;
    NetworkManager* manager = nullptr;
    std::vector<std::string> log;
};

TEST_F(NetworkManagerThreaded, FindsChannelsByTag) {
    auto a = manager->CreateChannel("127.0.0.1", 1000, "game");
    EXPECT_EQ(manager->CreateChannel("127.0.0.2", 2000, "game"), a);
    EXPECT_EQ(a->host, "127.0.0.1");
    EXPECT_EQ(a->port, 1000);
    // An empty tag is looked up like any other, so it too finds its channel again.
    auto untagged = manager->CreateChannel("127.0.0.1", 1, "");
    EXPECT_EQ(manager->CreateChannel("127.0.0.1", 2, ""), untagged);
    EXPECT_NE(untagged, a);

    // Neither call may add a channel for an unknown tag, so the count stays at 2.
    manager->Connect("127.0.0.1", 1, "unknown");
    manager->Close("unknown");
    EXPECT_EQ(manager->channels().size(), 2u);

    manager->Close("game");
    auto again = manager->CreateChannel("127.0.0.1", 3000, "game");
    EXPECT_NE(again, a);
    // Creating a channel doesn't connect it, which is why these tests can use ports where nothing
    // listens.
    EXPECT_EQ(again->state(), TcpChannel::ConnectionState::STOPPED);
}

TEST_F(NetworkManagerThreaded, TicksEveryFrameAndClosesSilentlyWhenDestroyed) {
    LoopbackPeer peer;
    auto channel = manager->CreateChannel("127.0.0.1", peer.port(), "game");
    int disconnects = 0;
    channel->OnDisconnect = [&] { ++disconnects; };
    manager->Connect("127.0.0.1", peer.port(), "game");
    EXPECT_EQ(channel->port, peer.port());
    ASSERT_TRUE(StepUntil([&] { return channel->IsConnected(); }));
    ASSERT_TRUE(peer.Accept());

    engine::Destroy(object);
    // The checks come after one further step, which is all the destruction may need to reach the
    // channel.
    player->Step();
    EXPECT_EQ(channel->state(), TcpChannel::ConnectionState::STOPPED);
    // A close from the channel's own side isn't reported through OnDisconnect.
    EXPECT_EQ(disconnects, 0);
    EXPECT_THROW(peer.Read(1), std::runtime_error);  // the socket was closed
}

TEST_F(NetworkManagerThreaded, AChannelMadeDuringTheTickIsTickedInTheSamePass) {
    LoopbackPeer peer;
    auto first = manager->CreateChannel("127.0.0.1", peer.port(), "first");
    bool secondFinished = false;
    // Runs inside the manager's tick, so the registry grows while it is being walked.
    first->OnConnectFinish = [&](bool) {
        auto second = manager->CreateChannel("127.0.0.1", peer.port(), "second");
        second->OnConnectFinish = [&](bool ok) { secondFinished = ok; };
        second->Connect();
        // Let its connect complete, so that its tick in this pass has the outcome to report (with a
        // margin for loaded sanitizer runs, where the I/O thread can be slow to post it).
        ASSERT_TRUE(peer.Pending(5s));
        std::this_thread::sleep_for(500ms);
    };
    first->Connect();
    ASSERT_TRUE(StepUntil([&] { return manager->channels().size() == 2; }));
    // StepUntil returns right after the step that created the second channel, and no other step
    // comes in between. The flag can therefore only be true if that same step also ticked the new
    // channel.
    EXPECT_TRUE(secondFinished);
}

TEST_F(NetworkManagerThreaded, AFailingCallbackEndsOnlyItsChannelsTick) {
    LoopbackPeer peer;
    auto failing = manager->CreateChannel("127.0.0.1", peer.port(), "a");
    auto other = manager->CreateChannel("127.0.0.1", peer.port(), "b");
    // The exception has to be caught around this one channel's tick. If it escaped, channel "b"
    // could miss its own.
    failing->OnConnectFinish = [](bool) { throw std::runtime_error("script error"); };
    engine::Logger::AddCallback(
        [&](const std::string& m, const std::string&, engine::LogType) { log.push_back(m); });
    failing->Connect();
    other->Connect();
    // Both must end up connected: the throw costs neither the failing channel its connection nor
    // the other its tick.
    ASSERT_TRUE(StepUntil([&] { return failing->IsConnected() && other->IsConnected(); }));
    // The logged line is a fixed prefix followed by the exception's own text.
    EXPECT_NE(std::find(log.begin(), log.end(), "Tcp Channel Callback Error: script error"), log.end());
}

}  // namespace
}  // namespace net
