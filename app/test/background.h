// A program of the end-to-end tests (the client, the game server) running in the background until it
// is sent a signal, its output in a file; and the wait for a line to appear in such a file.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "resources/test/file_text.h"

extern char** environ;

namespace apptest {

class Background {
  public:
    // program with the words of args, standard output and error into out, in this process's environment.
    Background(const std::string& program, const std::string& args, const std::filesystem::path& out) {
        std::vector<std::string> words{program};
        std::istringstream in(args);
        for (std::string w; in >> w;) words.push_back(w);
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Background() {
        if (pid_ > 0) Stop(SIGKILL);
    }
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;
    // The exit status after the signal.
    int Stop(int signal) {
        ::kill(pid_, signal);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
};

// Whether text appears in the file within ten seconds.
inline bool WaitFor(const std::filesystem::path& file, const std::string& text) {
    for (int i = 0; i < 400; ++i) {
        if (res::testing::ReadText(file).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

}  // namespace apptest
