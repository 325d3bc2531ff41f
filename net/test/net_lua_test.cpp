/*
 * Drives the Lua bindings of the channel and of the manager with script chunks, most of them over
 * real loopback sockets. The fixture registers the wrappers in a Lua state, and C++ and the
 * scripts share values through globals: the test sets `port` or `manager`, and the scripts set
 * `ch`, `done` and `connected`. Most checks are asserts inside the chunks. Callbacks reach the
 * scripts while the channel is ticked, so a test that waits for one has to keep ticking.
 */
#include "net/net_lua.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "binding/lua_api_catalogue.h"
#include "binding/lua_error.h"
#include "binding/lua_state.h"
#include "binding/test/fake_reader.h"
#include "engine/log.h"
#include "net/network_manager.h"
#include "net/test/echo_peer.h"
#include "net/test/loopback_peer.h"
#include "net/test/net_test_util.h"

namespace net {
namespace {

using namespace std::chrono_literals;

// Each test gets its own Lua state, so globals such as `ch` and `done` don't leak from one test to
// the next.
class NetLuaThreaded : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Logger::Reset();
        engine::Logger::SetMainThread();
        RegisterNetWrappers(lua.L());
    }
    void TearDown() override { engine::Logger::Reset(); }

    // Runs the chunk until the global `done` is true.
    bool RunUntilDone(const std::string& chunk) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        // The flag is tested before the chunk runs, so a `done` left true by an earlier step would
        // end the wait without a single tick.
        while (!lua.GlobalIsTrue("done")) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            lua.DoString(chunk, "tick");
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    binding::testing::FakeReader reader;
    binding::LuaState lua;
};

// Follows one message each way. Both sends are issued right after Connect, before the connection
// is up, so the frame read below also shows that they were queued.
TEST_F(NetLuaThreaded, ScriptsConnectSendAndReceive) {
    testing::LoopbackPeer peer;
    lua.SetGlobal("port", peer.port());
    // The delegate binds a method to its table: `self.count` can only grow if `handler` arrives as
    // self. The body 'a\0b' holds a zero byte in the middle, a nil body is accepted, and a nil
    // session must raise an error, which pcall catches.
    lua.DoString(R"(
        ch = Network.TcpChannel.New('127.0.0.1', port, 'game')
        assert(ch.tag == 'game' and ch.port == port and ch.host == '127.0.0.1' and not ch.IsConnected)
        assert(Network.TcpChannel.ConnectTimeout == 5)
        local handler = {count = 0}
        function handler:OnMessage(userID, msgID, roomID, requestID, sequence, flag, apk, res, dataVersion, session, data)
            self.count = self.count + 1
            got = {msgID = msgID, roomID = roomID, flag = flag, session = session, data = data, count = self.count}
            done = true
        end
        ch.OnRevData = Network.TcpChannel.OnRevDataDelegate(handler.OnMessage, handler)
        assert(type(ch.OnRevData) == 'function')
        ch.OnConnectFinish = function(ok) connected = ok end
        ch:Connect()
        ch:Send(1, 7, 2, 3, 'sid', 0, 4, 5, 6, 8, 'a\0b')
        ch:Send(1, 8, 2, 3, 'sid', 0, 4, 5, 6, 8, nil)
        assert(not pcall(ch.Send, ch, 1, 7, 2, 3, nil, 0, 4, 5, 6, 8, 'x'))
    )",
                 "setup");
    ASSERT_TRUE(peer.Accept());
    lua.DoString("done = false", "reset");
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    std::vector<std::uint8_t> frame;
    while (frame.empty() && std::chrono::steady_clock::now() < deadline) {
        // Reading happens only once bytes have arrived. This thread does the ticking as well, so a
        // blocking ReadFrame before the send had started would stall the send it waits for.
        lua.DoString("ch:Tick(0.016)", "tick");
        if (!peer.Silent(1ms)) frame = peer.ReadFrame();
    }
    // Send takes the flag before the sequence, while the header holds them the other way round:
    // the arguments 0, 4, 5, 6, 8 after 'sid' become sequence 4, flag 0, then 5, 6, 8.
    EXPECT_EQ(frame, testing::Frame({1, 7, 2, 3, 4, 0, 5, 6, 8}, "sid", {'a', 0, 'b'}));
    EXPECT_TRUE(lua.GlobalIsTrue("connected"));

    // Flag 1 marks a gzip body. The session is the three bytes 's', C3, A9, which the script
    // spells in decimal as 's\195\169'.
    peer.Write(testing::Frame({0, 42, -3, 0, 0, 1}, "s\xC3\xA9", testing::Gzip({'x', 0, 'y', 'z'})));
    ASSERT_TRUE(RunUntilDone("ch:Tick()"));
    // The length check of 4 shows that the zero byte doesn't cut the data short. Port 70000 is
    // above 65535 and must come back as a Lua error.
    lua.DoString(R"(
        assert(got.msgID == 42 and got.roomID == -3 and got.flag == 1 and got.count == 1)
        assert(got.session == 's\195\169' and got.data == 'x\0yz' and #got.data == 4)
        ch:Close()
        assert(not ch.IsConnected)
        ch.OnRevData = nil
        assert(ch.OnRevData == nil)
        assert(not pcall(ch.Connect, ch, '127.0.0.1', 70000))
    )",
                 "check");
}

// The script API reference names Send's arguments and OnRevData's; a message sent in Send's documented
// order and echoed back must bring each field back in OnRevData's documented place.
TEST_F(NetLuaThreaded, SendAndOnRevDataTakeTheirFieldsInTheDocumentedOrder) {
    binding::LuaApiCatalogue catalogue;
    {
        // SetUp has already registered the wrappers, but with no recording active. Registering the
        // channel again inside this scope fills the catalogue, and the scope's end stops the
        // recording.
        binding::LuaApiCatalogue::Recording recording(catalogue);
        RegisterTcpChannelWrappers(lua.L());
    }
    // The parameter names of a member's signature, as a Lua list.
    auto names = [&](const std::string& member) {
        std::string list = "{";
        for (const binding::LuaApiClass& c : catalogue.classes()) {
            if (c.name != "Network.TcpChannel") continue;
            for (const binding::LuaApiMember& m : c.members) {
                if (m.name != member) continue;
                const std::string sig = catalogue.SignatureOf(c, m);
                // Captures each word directly followed by a colon, so a piece like `flag: number`
                // yields 'flag'. A member that isn't found leaves the list as "{}", which the
                // script's length check of 11 catches.
                const std::regex param(R"((\w+):)");
                for (std::sregex_iterator it(sig.begin(), sig.end(), param), end; it != end; ++it)
                    list += "'" + (*it)[1].str() + "', ";
            }
        }
        return list + "}";
    };
    testing::EchoPeer peer;
    // The peer's echo ends when the channel closes, whatever the test's outcome.
    struct Closer {
        binding::LuaState& lua;
        // Declared after the peer, so it is destroyed first and closes the channel while the peer
        // still exists, also when an ASSERT returns early. `ch` is still nil if the chunk failed
        // before creating the channel.
        ~Closer() { lua.DoString("if ch then ch:Close() end", "close"); }
    } closer{lua};
    lua.SetGlobal("port", peer.port);
    lua.DoString("sent, got = " + names("Send") + ", " + names("OnRevData"), "names");
    // The first documented argument gets 101, the second 102 and so on, so two swapped fields
    // can't go unnoticed. Session, flag and data then get values of a fitting kind. Lowering the
    // names lets both signatures differ in letter case.
    lua.DoString(R"(
        assert(#sent == 11 and #got == 11, #sent .. ' ' .. #got)
        -- A value of its own for each field, by its name in any case; flag 2 leaves the body plain.
        value = {}
        for i, name in ipairs(sent) do value[name:lower()] = 100 + i end
        value.sessionid, value.flag, value.data = 'sid', 2, 'body'
        local args = {}
        for i, name in ipairs(sent) do args[i] = value[name:lower()] end
        ch = Network.TcpChannel.New('127.0.0.1', port)
        ch.OnRevData = function(...)
            local a = {...}
            received = {}
            for i, name in ipairs(got) do received[name:lower()] = a[i] end
            done = true
        end
        ch:Connect()
        ch:Send(unpack(args, 1, 11))
    )",
                 "send");
    // These ticks carry the whole round trip: connecting, sending the queued frame and receiving
    // its echo.
    ASSERT_TRUE(RunUntilDone("ch:Tick()"));
    lua.DoString(R"(
        for name, v in pairs(value) do
            assert(received[name] == v, name .. ': ' .. tostring(received[name]) .. ' for ' .. tostring(v))
        end
    )",
                 "check");
}

TEST_F(NetLuaThreaded, TheRegistryThroughTheScripts) {
    NetworkManager manager;
    lua.SetGlobal("manager", &manager);
    // A tag that is already known returns the existing channel with its address untouched, so the
    // port stays 1 and not 2. A nil tag is a key of its own, different from ''. Connecting an
    // unknown tag must pass without an error. Close takes the channel out of the registry, so the
    // same tag then yields a new one.
    lua.DoString(R"(
        local a = manager:CreateChannel('127.0.0.1', 1, 'a')
        assert(manager:CreateChannel('127.0.0.2', 2, 'a') == a and a.port == 1)
        local untagged = manager:CreateChannel('127.0.0.1', 3, nil)
        assert(manager:CreateChannel('127.0.0.1', 4, nil) == untagged)
        assert(untagged.tag == nil)
        local empty = manager:CreateChannel('127.0.0.1', 6, '')
        assert(empty ~= untagged and empty.tag == '')
        manager:Connect('127.0.0.1', 1, 'unknown')
        manager:Close('a')
        assert(manager:CreateChannel('127.0.0.1', 5, 'a') ~= a)
        manager:Tick()
        manager:CloseAll()
    )",
                 "registry");
    EXPECT_TRUE(manager.channels().empty());
}

TEST_F(NetLuaThreaded, AChannelMadeWithoutArgumentsHasNoHostOrTag) {
    // A missing host must give an error that mentions it, and the channel must stay unconnected.
    // Host and tag can be assigned later, and assigning nil clears the tag again.
    lua.DoString(R"(
        local ch = Network.TcpChannel.New()
        assert(ch.host == nil and ch.tag == nil and ch.port == 0)
        local ok, err = pcall(ch.Connect, ch)
        assert(not ok and tostring(err):find('host'), tostring(err))
        assert(not ch.IsConnected)
        ch.tag = 'game'
        ch.host = '127.0.0.1'
        assert(ch.tag == 'game' and ch.host == '127.0.0.1')
        ch.tag = nil
        assert(ch.tag == nil)
    )",
                 "unset");
}

}  // namespace
}  // namespace net
