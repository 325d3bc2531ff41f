// Runs vtool with arguments and collects its exit status and output (stdout and stderr).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "resources/test/file_text.h"

namespace toolstest {

struct VtoolRun {
    int status;
    std::string out;
};

// VTOOL names the tool; without it, the vtool beside this test program.
inline std::string VtoolPath() {
    if (const char* env = std::getenv("VTOOL")) return env;
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "vtool").string();
}

inline VtoolRun Vtool(const std::string& args) {
    const std::string command = VtoolPath() + " " + args + " 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    std::array<char, 4096> buffer;
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// A temporary folder for one test, with helpers to write and read files below it.
class ToolTest : public ::testing::Test {
  protected:
    ToolTest() {
        std::string templ = (std::filesystem::temp_directory_path() / "vandrel-vtool-XXXXXX").string();
        root = ::mkdtemp(templ.data());
    }
    ~ToolTest() override { std::filesystem::remove_all(root); }
    void Write(const std::string& relative, const std::string& text) {
        res::testing::WriteText(root / relative, text);
    }
    std::string Read(const std::string& relative) { return res::testing::ReadText(root / relative); }
    std::string P(const std::string& relative) { return (root / relative).string(); }
    std::filesystem::path root;
};

}  // namespace toolstest
