#include <gmock/gmock.h>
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

TEST_F(VfsCommand, BadInputFailsWithAMessageAndStatus) {
    Write("in/A.txt", "1");
    Write("in/a.txt", "2");
    res::WriteContainer(P("evil.vq5"), {{"../escaped.txt", {'x'}}});
    struct Case {
        std::string args;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"vfs", 2, "usage: vtool vfs pack"},
        {"vfs unpack", 2, "unknown vfs command unpack"},
        {"vfs pack " + P("in"), 2, "takes a folder and a container"},
        {"vfs pack " + P("in") + " " + P("c.vq5") + " --padding -3", 2, "--padding needs a whole number"},
        {"vfs pack " + P("in") + " " + P("c.vq5") + " --padding 1x", 2, "--padding needs a whole number"},
        {"vfs pack " + P("in") + " " + P("c.vq5") + " --free", 2, "--free needs a value"},
        {"vfs pack " + P("in") + " " + P("c.vq5") + " --bogus", 2, "unknown option --bogus"},
        {"vfs list", 2, "takes one container"},
        {"vfs pack " + P("missing") + " " + P("c.vq5"), 1, "not a folder"},
        {"vfs pack " + P("in") + " " + P("c.vq5"), 1, "both stored as a.txt"},
        {"vfs list " + P("none.vq5"), 1, "no container"},
        {"vfs extract " + P("evil.vq5") + " " + P("out"), 1, "unsafe path"},
    };
    for (const Case& c : cases) {
        const VtoolRun run = Vtool(c.args);
        EXPECT_EQ(run.status, c.status) << c.args << ": " << run.out;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << c.args << ": " << run.out;
    }
    EXPECT_FALSE(fs::exists(root / "escaped.txt"));
    EXPECT_FALSE(fs::exists(root / "c.vq5"));
}

// list and extract read what comes before the damage, say where reading stopped and fail.
TEST_F(VfsCommand, DamagedContainersFailSayingWhereReadingStopped) {
    const res::ByteArray whole = res::BuildContainer({{"a.txt", {'a'}}, {"b.txt", {'b'}}, {"c.txt", {'c'}}});
    ASSERT_EQ(whole.size(), 3u + 4 + 3 * (4 + 5 + 32) + 8);  // data, count, three records, trailer
    auto bytes = [](const res::ByteArray& b) { return std::string(b.begin(), b.end()); };
    const std::string trailer = bytes({whole.end() - 8, whole.end()});
    std::string thirdCut = bytes({whole.begin(), whole.end() - 8 - 10}) + trailer;
    std::string outside = bytes({whole.begin(), whole.end() - 8}) + std::string("\0\0\0\0\0\0\x03\xe8", 8);
    struct Case {
        std::string name, content, message;
        int files;  // files extract still writes
    };
    const Case cases[] = {
        {"zero-length", "",
         "damaged at offset 0 (the file has 0 bytes, fewer than its 8-byte trailer); 0 of 0", 0},
        {"cut trailer", bytes({whole.begin(), whole.end() - 3}), "lies outside the file of 135 bytes", 0},
        {"index outside the file", outside, "index position 1000 lies outside the file of 138 bytes", 0},
        {"index just before the trailer",
         bytes({whole.begin(), whole.end() - 8}) + std::string("\0\0\0\0\0\0\0\x80", 8),
         "index position 128 leaves no room for the index before the trailer", 0},
        {"third record cut", thirdCut,
         "damaged at offset 89 (record 3: its length 37 does not fit before the trailer); 2 of 3", 2},
    };
    for (const Case& c : cases) {
        Write("damaged.vq5", c.content);
        const VtoolRun list = Vtool("vfs list " + P("damaged.vq5"));
        EXPECT_EQ(list.status, 1) << c.name << ": " << list.out;
        EXPECT_NE(list.out.find(c.message), std::string::npos) << c.name << ": " << list.out;
        EXPECT_NE(list.out.find(P("damaged.vq5")), std::string::npos) << c.name << ": " << list.out;
        fs::remove_all(root / "out");
        const VtoolRun extract = Vtool("vfs extract " + P("damaged.vq5") + " " + P("out"));
        EXPECT_EQ(extract.status, 1) << c.name << ": " << extract.out;
        EXPECT_NE(extract.out.find(c.message), std::string::npos) << c.name << ": " << extract.out;
        EXPECT_NE(extract.out.find(std::to_string(c.files) + " files extracted"), std::string::npos)
            << extract.out;
    }
    EXPECT_EQ(Read("out/b.txt"), "b");
}

// Links: refused by name unless followed; followed links must stay inside the folder.
TEST_F(VfsCommand, PackStoresNothingFromOutsideTheFolder) {
    Write("in/real/file.txt", "inside");
    Write("secret.txt", "outside");
    fs::create_symlink("real/file.txt", root / "in/inner.txt");
    fs::create_symlink("real", root / "in/alias");
    const VtoolRun refused = Vtool("vfs pack " + P("in") + " " + P("c.vq5"));
    EXPECT_EQ(refused.status, 1) << refused.out;
    EXPECT_THAT(refused.out, testing::ContainsRegex("symbolic link (alias|inner.txt) refused"))
        << refused.out;
    EXPECT_FALSE(fs::exists(root / "c.vq5"));

    const VtoolRun followed = Vtool("vfs pack " + P("in") + " " + P("c.vq5") + " --follow-links");
    ASSERT_EQ(followed.status, 0) << followed.out;
    res::VirtualFileSystem vfs;
    vfs.Load(P("c.vq5"));
    EXPECT_NE(vfs.Get("inner.txt"), nullptr);
    EXPECT_NE(vfs.Get("alias/file.txt"), nullptr);
    EXPECT_NE(vfs.Get("real/file.txt"), nullptr);
    for (const auto& entry : vfs.allNodes) EXPECT_EQ(entry.filePath.find(".."), std::string::npos);

    struct Case {
        std::string target, message;
    };
    const Case outside[] = {
        {"../../secret.txt", "out.txt points outside the folder"},
        {(root / "secret.txt").string(), "out.txt points outside the folder"},
        {"../..", "out.txt points outside the folder"},
        {"..", "out.txt points to a folder that holds it"},
        {"nowhere.txt", "out.txt leads nowhere"},
    };
    for (const Case& c : outside) {
        fs::remove(root / "in/real/out.txt");
        fs::create_symlink(c.target, root / "in/real/out.txt");
        fs::remove(root / "c2.vq5");
        const VtoolRun run = Vtool("vfs pack " + P("in") + " " + P("c2.vq5") + " --follow-links");
        EXPECT_EQ(run.status, 1) << c.target << ": " << run.out;
        // Reached through the folder or through the link to it.
        EXPECT_THAT(run.out, testing::ContainsRegex("symbolic link (real|alias)/" + c.message)) << c.target;
        EXPECT_FALSE(fs::exists(root / "c2.vq5")) << c.target;
    }
}

}  // namespace
