#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "resources/vfs/container_writer.h"
#include "resources/vfs/virtual_file_system.h"
#include "tools/test/vtool_runner.h"

namespace {

namespace fs = std::filesystem;
using toolstest::Vtool;
using toolstest::VtoolRun;

class VfsCommand : public toolstest::ToolTest {};

TEST_F(VfsCommand, PackListExtractRoundTrip) {
    Write("in/Lua64/Main.lua", "print('hi')");
    Write("in/ui/login.orvex3d", std::string(3000, 'b'));
    Write("in/empty.txt", "");
    const VtoolRun pack = Vtool("vfs pack " + P("in") + " " + P("c.vq5") + " --padding 16 --free 100");
    ASSERT_EQ(pack.status, 0) << pack.out;

    res::VirtualFileSystem vfs;
    vfs.Load(P("c.vq5"));
    ASSERT_EQ(vfs.allNodes.size(), 5u);             // three files, two free slots between them
    ASSERT_NE(vfs.Get("lua64/main.lua"), nullptr);  // stored standardised
    EXPECT_EQ(vfs.Get("lua64/main.lua")->fileEntryLength, 11 + 16);

    const VtoolRun list = Vtool("vfs list " + P("c.vq5"));
    ASSERT_EQ(list.status, 0) << list.out;
    EXPECT_NE(list.out.find("file 0 0 16 empty.txt"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("free 16 0 100"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("5 records"), std::string::npos) << list.out;

    const VtoolRun extract = Vtool("vfs extract " + P("c.vq5") + " " + P("out"));
    ASSERT_EQ(extract.status, 0) << extract.out;
    EXPECT_EQ(Read("out/lua64/main.lua"), "print('hi')");
    EXPECT_EQ(Read("out/ui/login.orvex3d"), std::string(3000, 'b'));
    EXPECT_TRUE(fs::exists(root / "out/empty.txt"));
}

TEST_F(VfsCommand, PackStoresNonAsciiNamesLowerCasedAsTheClientLooksThemUp) {
    Write("in/ÉTÉ/Ü.TXT", "summer");
    const VtoolRun pack = Vtool("vfs pack " + P("in") + " " + P("c.vq5"));
    ASSERT_EQ(pack.status, 0) << pack.out;
    res::VirtualFileSystem vfs;
    vfs.Load(P("c.vq5"));
    ASSERT_EQ(vfs.GetAllFiles().size(), 1u);
    EXPECT_EQ(vfs.GetAllFiles()[0].filePath, "été/ü.txt");
}

TEST_F(VfsCommand, BadInputFailsWithAMessage) {
    Write("in/A.txt", "1");
    Write("in/a.txt", "2");
    res::WriteContainer(P("evil.vq5"), {{"../escaped.txt", {'x'}}});
    struct Case {
        std::string args;
        std::string message;
    };
    const Case cases[] = {
        {"vfs", "usage"},
        {"vfs pack " + P("missing") + " " + P("c.vq5"), "not a folder"},
        {"vfs pack " + P("in") + " " + P("c.vq5"), "both stored as a.txt"},
        {"vfs pack " + P("in") + " " + P("c.vq5") + " --padding -3", "--padding needs a byte count"},
        {"vfs pack " + P("in") + " " + P("c.vq5") + " --bogus", "unknown option"},
        {"vfs list " + P("none.vq5"), "no container"},
        {"vfs extract " + P("evil.vq5") + " " + P("out"), "unsafe path"},
    };
    for (const Case& c : cases) {
        const VtoolRun run = Vtool(c.args);
        EXPECT_NE(run.status, 0) << c.args;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << c.args << ": " << run.out;
    }
    EXPECT_FALSE(fs::exists(root / "escaped.txt"));
}

}  // namespace
