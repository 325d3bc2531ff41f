// Runs vtool with arguments and collects its exit status and output (stdout and stderr).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "resources/test/file_text.h"
#include "resources/test/shell.h"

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
    const auto run = res::testing::Shell(VtoolPath() + " " + args);
    return {run.status, run.out};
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
