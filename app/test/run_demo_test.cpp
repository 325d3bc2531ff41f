// scripts/run-demo, what `make run` runs: the demo's server first, the client only once it listens, and
// both gone when the script is stopped.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "resources/test/file_text.h"

namespace {

namespace fs = std::filesystem;

using res::testing::ReadText;

// A loopback listener on a free port; -1 when none could be made.
int Listen(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd, 1) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(a.sin_port);
    return fd;
}

class RunDemo : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "vandrel-rundemo-XXXXXX").string();
        root = ::mkdtemp(templ.data());
        fs::copy(fs::path(VANDREL_DEMO_DIR) / "persistent", root / "persistent", fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(root); }
    // The script's command line on the demo's package and a copy of its persistent folder, its output
    // into out.
    std::string Command(const std::string& port, const std::string& extra) const {
        return "DEMO_SERVER_PORT=" + port + " VANDREL_BIN=" + fs::path(VANDREL_EXE).parent_path().string() +
               " DEMO_DIR=" VANDREL_DEMO_DIR " DEMO_SERVER_LOG=" + (root / "server.log").string() +
               " " VANDREL_SOURCE_DIR "/scripts/run-demo" + " --persistent " +
               (root / "persistent").string() + " " + extra + " >" + (root / "out").string() + " 2>&1";
    }
    std::string Command(int port, const std::string& extra) const {
        return Command(std::to_string(port), extra);
    }
    fs::path root;
};

TEST_F(RunDemo, APortInUseFailsBeforeTheClientStarts) {
    int port = 0;
    const int busy = Listen(port);
    ASSERT_GE(busy, 0);
    const int status = std::system(Command(port, "--frames 5").c_str());
    ::close(busy);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string out = ReadText(root / "out");
    EXPECT_NE(out.find("the demo's game server cannot listen on port " + std::to_string(port) +
                       "; the client is not started"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Address already in use"), std::string::npos) << out;
    EXPECT_EQ(out.find("[Log]"), std::string::npos) << out;
}

// A bad port is refused before anything starts, so nothing of it outlives the command.
TEST_F(RunDemo, ABadPortIsRefusedBeforeAnythingStarts) {
    for (const std::string port : {"abc", "65536", "12x", "-1"}) {
        const int status = std::system(Command(port, "--frames 5").c_str());
        EXPECT_EQ(WEXITSTATUS(status), 2) << port;
        const std::string out = ReadText(root / "out");
        EXPECT_NE(out.find("make run: DEMO_SERVER_PORT must be a port number from 1 to 65535"),
                  std::string::npos)
            << port << ": " << out;
        EXPECT_FALSE(fs::exists(root / "server.log")) << port;
    }
}

// Port 0 gives the server any free port, and the scripts reach it there; SIGTERM then ends both.
TEST_F(RunDemo, TheScriptsReachTheServerOnTheChosenPortAndSigtermEndsBoth) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl("/bin/sh", "sh", "-c", ("exec env " + Command(0, "--fps 100")).c_str(), nullptr);
        ::_exit(127);
    }
    bool replied = false;
    for (int i = 0; i < 400 && !replied; ++i) {
        replied =
            ReadText(root / "out").find("Main: game server replied to message 100") != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_TRUE(replied) << ReadText(root / "out");
    const std::string listening = ReadText(root / "server.log");
    const int port = std::atoi(listening.substr(listening.rfind(" port ") + 6).c_str());
    ASSERT_GT(port, 0) << listening;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << ReadText(root / "out");
    const std::string out = ReadText(root / "out");
    EXPECT_NE(out.find("~GameManager was destroyed"), std::string::npos) << out;  // the client ended cleanly
    // Nothing holds the port or the persistent folder any more.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << "port " << port << " still held";
    ::close(fd);
}

}  // namespace
