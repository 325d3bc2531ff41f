#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "resources/test/file_text.h"
#include "tools/test/vtool_runner.h"

namespace {

using toolstest::Vtool;

class LuaApiCommand : public toolstest::ToolTest {};

// Every registered entry has a description, every description names a registered entry, and every
// hand-written wrapper gives its signature; otherwise the command names each gap and its file, and
// fails.
TEST_F(LuaApiCommand, EveryRegisteredEntryIsDescribed) {
    const auto run = Vtool("lua-api " + P("api.md"));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "");
    // Without a file the same reference goes to standard output.
    EXPECT_EQ(Vtool("lua-api").out, Read("api.md"));
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// docs/lua-api.md is what the command writes from the registrations, so it cannot go stale.
TEST_F(LuaApiCommand, TheCommittedReferenceIsWhatTheCommandWrites) {
    const char* source = std::getenv("VANDREL_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "VANDREL_SOURCE_DIR names the source tree";
    Vtool("lua-api " + P("api.md"));
    const std::string written = Read("api.md");
    const std::string committed = res::testing::ReadText(std::filesystem::path(source) / "docs/lua-api.md");
    if (written == committed) return;
    const auto w = Lines(written), c = Lines(committed);
    std::size_t line = 0;
    while (line < w.size() && line < c.size() && w[line] == c[line]) ++line;
    ADD_FAILURE() << "docs/lua-api.md differs from what the code registers, first at line " << line + 1
                  << ":\n  committed: " << (line < c.size() ? c[line] : "(end of file)")
                  << "\n  from code: " << (line < w.size() ? w[line] : "(end of file)")
                  << "\nwrite it again with: build/bin/vtool lua-api docs/lua-api.md";
}

}  // namespace
