// vtool server against the client's own channel, on loopback.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/log.h"
#include "net/gzip_compresser.h"
#include "net/tcp_channel.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

std::string VtoolPath() {
    if (const char* v = std::getenv("VTOOL")) return v;
    return (fs::read_symlink("/proc/self/exe").parent_path() / "vtool").string();
}

// A running `vtool server`, stopped when it goes out of scope.
class ServerProcess {
  public:
    explicit ServerProcess(std::vector<std::string> options) {
        std::vector<std::string> args = {VtoolPath(), "server", "--lifetime", "60"};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const int rc = posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (rc != 0) throw std::runtime_error("cannot start vtool");
        // First line: "vtool server listening on HOST port N".
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd p{out[0], POLLIN, 0};
            if (::poll(&p, 1, 100) != 1) continue;
            char c[256];
            const ssize_t n = ::read(out[0], c, sizeof c);
            if (n <= 0) break;
            line.append(c, static_cast<std::size_t>(n));
        }
        ::close(out[0]);
        const auto at = line.find(" port ");
        if (at == std::string::npos) throw std::runtime_error("vtool server did not start: " + line);
        port = std::stoi(line.substr(at + 6));
    }
    ~ServerProcess() {
        ::kill(_pid, SIGTERM);
        int status = 0;
        ::waitpid(_pid, &status, 0);
    }
    int port = 0;

  private:
    pid_t _pid = -1;
};

struct Received {
    std::int32_t msgID;
    std::int32_t flag;
    std::string sessionID;
    std::string body;
};

class ServerCommandThreaded : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Logger::Reset();
        engine::Logger::SetMainThread();
        engine::Logger::AddCallback(
            [this](const std::string& m, const std::string&, engine::LogType) { log.push_back(m); });
        channel = std::make_shared<net::TcpChannel>();
        channel->OnConnectFinish = [this](bool ok) { connected = ok; };
        channel->OnDisconnect = [this] { ++disconnects; };
        channel->OnRevData = [this](std::int32_t, std::int32_t msgID, std::int32_t, std::int32_t,
                                    std::int32_t, std::int32_t flag, std::int32_t, std::int32_t, std::int32_t,
                                    const std::string& session, std::span<const std::uint8_t> data) {
            received.push_back({msgID, flag, session, std::string(data.begin(), data.end())});
        };
    }
    void TearDown() override {
        channel.reset();
        engine::Logger::Reset();
    }
    template <class Pred>
    bool TickUntil(Pred pred, std::chrono::milliseconds limit = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!pred()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            channel->Tick();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    void Connect(const ServerProcess& server, const std::string& host = "127.0.0.1") {
        channel->Connect(host, server.port);
        ASSERT_TRUE(TickUntil([&] { return connected; }));
    }
    void Send(std::int32_t msgID, const std::string& body, std::uint8_t flag = 0) {
        const Bytes data(body.begin(), body.end());
        channel->Send(1, msgID, 2, 3, std::string_view("session"), flag, 4, 5, 6, 7, data);
    }
    fs::path WriteRules(const std::string& json) {
        const fs::path path =
            fs::temp_directory_path() / ("vtool_server_rules_" + std::to_string(::getpid()));
        std::ofstream(path) << json;
        return path;
    }

    std::shared_ptr<net::TcpChannel> channel;
    std::vector<std::string> log;
    bool connected = false;
    int disconnects = 0;
    std::vector<Received> received;
};

TEST_F(ServerCommandThreaded, EchoesInEveryMode) {
    struct Case {
        std::vector<std::string> options;
        std::string host;
        std::int32_t flag;  // of the replies
    };
    const std::vector<Case> cases = {
        {{}, "127.0.0.1", 0},
        {{"--gzip"}, "127.0.0.1", 1},
        {{"--bytewise"}, "127.0.0.1", 0},
        {{"--host", "::1"}, "::1", 0},
        {{"--host", "localhost", "--gzip", "--bytewise"}, "127.0.0.1", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.empty() ? "plain" : c.options[0]);
        ServerProcess server(c.options);
        connected = false;
        received.clear();
        Send(0, "dropped");  // not connected yet: nothing to send on
        Connect(server, c.host);
        const std::string big(5000, 'b');
        Send(10, "hello");
        Send(11, "");
        Send(12, big);
        ASSERT_TRUE(TickUntil([&] { return received.size() == 3; }));
        EXPECT_EQ(received[0].msgID, 10);
        EXPECT_EQ(received[0].body, "hello");
        EXPECT_EQ(received[0].sessionID, "session");
        EXPECT_EQ(received[0].flag, c.flag);
        EXPECT_EQ(received[1].body, "");
        EXPECT_EQ(received[2].body, big);
        channel->Close();
    }
}

TEST_F(ServerCommandThreaded, ScriptedRepliesCloseAndCorruptGzip) {
    const fs::path rules = WriteRules(R"({
        "echo": false,
        "rules": [
            {"msgID": 1, "replies": [{"msgID": 2, "data": "pong", "gzip": true}, {"msgID": 3, "sessionID": ""}]},
            {"msgID": 7, "replies": [{"data": "bye"}], "close": true},
            {"msgID": 9, "replies": [{"corruptGzip": true}]}
        ]})");
    ServerProcess server({"--replies", rules.string()});

    Connect(server);
    Send(1, "ping");
    Send(5, "unmatched, not echoed");
    ASSERT_TRUE(TickUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received[0].msgID, 2);
    EXPECT_EQ(received[0].body, "pong");
    EXPECT_EQ(received[0].flag, 1);
    EXPECT_EQ(received[1].msgID, 3);
    EXPECT_EQ(received[1].body, "ping");
    EXPECT_EQ(received[1].sessionID, "");

    // The server answers and closes.
    Send(7, "");
    ASSERT_TRUE(TickUntil([&] { return disconnects == 1; }));
    EXPECT_EQ(received.back().body, "bye");
    EXPECT_NE(std::find(log.begin(), log.end(), "Server Active Close Connection"), log.end());
    EXPECT_FALSE(channel->IsConnected());

    // Connected again: a body that is not gzip data ends the connection.
    connected = false;
    Connect(server);
    Send(9, "x");
    ASSERT_TRUE(TickUntil([&] { return disconnects == 2; }));
    EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                            [](const std::string& l) { return l.rfind("GZip Error: ", 0) == 0; }));
    fs::remove(rules);
}

TEST(ServerCommand, ListensOnLoopbackOnly) {
    for (const char* host : {"10.0.0.1", "0.0.0.0", "::", "example.invalid"}) {
        const std::string cmd = VtoolPath() + " server --lifetime 1 --host " + host + " >/dev/null 2>&1";
        const int status = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << host;
    }
}

}  // namespace
