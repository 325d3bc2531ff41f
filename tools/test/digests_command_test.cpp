/*
 * Exercises vtool digests: keygen makes a key pair, sign writes a list of file digests with its
 * signature beside it, and verify checks the signature and, when given a folder, the files too.
 * The first test walks the whole path in a folder of its own; its steps build on each other and
 * must keep their order. The later tests use the ToolTest fixture and look at how the commands
 * fail and what they print.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "tools/test/vtool_runner.h"

namespace fs = std::filesystem;

namespace {

toolstest::VtoolRun Tool(const std::string& args) {
    return toolstest::Vtool(args);
}

// The exit status alone.
int Vtool(const std::string& args) {
    return Tool(args).status;
}

TEST(DigestsCommand, KeygenSignVerifyAndDetectTampering) {
    // The process id keeps test runs that go on at the same time apart, and the removal clears
    // what an earlier process with the same id may have left.
    fs::path dir = fs::temp_directory_path() / ("vtool_digests_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data/lua64/ui");
    // Each stream is a temporary that closes at the end of its statement, so the content is
    // written out before the tool reads it.
    std::ofstream(dir / "data/lua64/ui/login.lua") << "return 1";
    std::ofstream(dir / "mod.bin") << "module";
    std::string d = dir.string();

    ASSERT_EQ(Vtool("digests keygen " + d + "/key.pem " + d + "/key.pub"), 0);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "key.pem").c_str(), &st), 0);
    // 077 masks the group and other bits: mode 0600 gives 0, while 0644 would give 044.
    EXPECT_EQ(st.st_mode & 077, 0u);  // the private key is readable by its owner only
    EXPECT_NE(Vtool("digests keygen " + d + "/key.pem " + d + "/other.pub"), 0);  // never overwrites a key
    ASSERT_EQ(Vtool("digests keygen " + d + "/other.pem " + d + "/other.pub"), 0);

    // The trailing name=file argument lists mod.bin as internal/m.dll.txt, a path that does not
    // exist under data yet. The folder checks below depend on that gap.
    ASSERT_EQ(Vtool("digests sign " + d + "/key.pem " + d + "/list.json 4 " + d +
                    "/data internal/m.dll.txt=" + d + "/mod.bin"),
              0);
    std::ifstream in(dir / "list.json");
    std::string list((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(list.find("\"lua64/ui/login.lua\""), std::string::npos);
    EXPECT_NE(list.find("\"internal/m.dll.txt\""), std::string::npos);

    // Without a folder the files are not looked at, so the absent module does not matter here.
    EXPECT_EQ(Vtool("digests verify " + d + "/key.pub " + d + "/list.json"), 0);
    EXPECT_EQ(Vtool("digests verify " + d + "/other.pub " + d + "/list.json"), 1);
    fs::copy_file(dir / "list.json", dir / "data/list.json");  // an extra unlisted file is no failure
    EXPECT_EQ(Vtool("digests verify " + d + "/key.pub " + d + "/list.json " + d + "/data"),
              1);  // internal/m is absent
    fs::create_directories(dir / "data/internal");
    fs::copy_file(dir / "mod.bin", dir / "data/internal/m.dll.txt");
    EXPECT_EQ(Vtool("digests verify " + d + "/key.pub " + d + "/list.json " + d + "/data"), 0);
    // The new text is 8 bytes long like the old one, so the file size cannot give the change away;
    // the digest must.
    std::ofstream(dir / "data/lua64/ui/login.lua") << "return 2";
    EXPECT_EQ(Vtool("digests verify " + d + "/key.pub " + d + "/list.json " + d + "/data"), 1);
    // A trailing space leaves the meaning of the JSON alone but changes its bytes, and the
    // signature covers the bytes.
    std::ofstream(dir / "list.json", std::ios::app) << " ";
    EXPECT_EQ(Vtool("digests verify " + d + "/key.pub " + d + "/list.json"), 1);
    fs::remove_all(dir);
}

}  // namespace

namespace {

class DigestsCommandErrors : public toolstest::ToolTest {};

// Each way verify can fail names its own cause.
TEST_F(DigestsCommandErrors, VerifyTellsItsFailuresApart) {
    Write("data/a.lua", "return 1");
    ASSERT_EQ(Tool("digests keygen " + P("key.pem") + " " + P("key.pub")).status, 0);
    ASSERT_EQ(Tool("digests keygen " + P("other.pem") + " " + P("other.pub")).status, 0);
    ASSERT_EQ(Tool("digests sign " + P("key.pem") + " " + P("list.json") + " 1 " + P("data")).status, 0);
    // Kept so that the loop can put both files back before each case.
    const std::string list = Read("list.json"), sig = Read("list.json.sig");
    struct Case {
        std::string name, key;
        std::function<void()> damage;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"good", P("key.pub"), [] {}, 0, "all good"},
        {"missing key file", P("none.pub"), [] {}, 1,
         "the public key file " + P("none.pub") + " does not exist"},
        {"key file not a key", P("list.json"), [] {}, 1, "not a public key (expected 64 hex digits)"},
        {"missing .sig", P("key.pub"), [&] { fs::remove(root / "list.json.sig"); }, 1,
         "no signature: " + P("list.json.sig") + " does not exist"},
        {"unreadable .sig", P("key.pub"),
         [&] {
             // A directory in the signature's place exists but cannot be read as a file. Unlike
             // removed permissions, this also holds when the tests run as root.
             fs::remove(root / "list.json.sig");
             fs::create_directory(root / "list.json.sig");
         },
         1, "no signature: cannot read " + P("list.json.sig")},
        {"short .sig", P("key.pub"), [&] { Write("list.json.sig", "abc"); }, 1,
         "is no signature (3 bytes, not 64)"},
        {"other key", P("other.pub"), [] {}, 1, "does not verify with this public key"},
        {"changed list", P("key.pub"), [&] { Write("list.json", list + " "); }, 1,
         "does not verify with this public key"},
    };
    for (const Case& c : cases) {
        // The unreadable case leaves a directory here, which has to go before Write can make a
        // file of that name. The damage comes last, on restored files.
        fs::remove_all(root / "list.json.sig");
        Write("list.json", list);
        Write("list.json.sig", sig);
        c.damage();
        const auto run = Tool("digests verify " + c.key + " " + P("list.json"));
        EXPECT_EQ(run.status, c.status) << c.name << ": " << run.out;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << c.name << ": " << run.out;
    }
}

// sign names the private key file that it cannot use, and writes no list.
TEST_F(DigestsCommandErrors, SignNamesAKeyFileThatHoldsNoPrivateKey) {
    Write("data/a.lua", "return 1");
    ASSERT_EQ(Tool("digests keygen " + P("key.pem") + " " + P("key.pub")).status, 0);
    struct Case {
        std::string key, message;
    };
    const Case cases[] = {
        {P("key.pub"), P("key.pub") + ": not an Ed25519 private key"},
        {P("data/a.lua"), P("data/a.lua") + ": not an Ed25519 private key"},
        {P("none.pem"), "cannot read " + P("none.pem") + ": not a file"},
    };
    for (const Case& c : cases) {
        const auto run = Tool("digests sign " + c.key + " " + P("list.json") + " 1 " + P("data"));
        EXPECT_EQ(run.status, 1) << c.key << ": " << run.out;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << c.key << ": " << run.out;
        // Nothing is cleared between the cases, so a list written by one would also fail the later
        // ones.
        EXPECT_FALSE(fs::exists(root / "list.json")) << c.key;
    }
}

TEST_F(DigestsCommandErrors, KeygenLeavesNoPartialPairAndUsageErrorsExit2) {
    // The private key's path can be written but the public key's folder does not exist, so half a
    // pair is possible. This test puts nothing into the fixture's folder beforehand, which lets
    // the check below simply ask for an empty one.
    const auto run = Tool("digests keygen " + P("key.pem") + " " + P("no/such/folder/key.pub"));
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("cannot write " + P("no/such/folder/key.pub")), std::string::npos) << run.out;
    EXPECT_TRUE(fs::is_empty(root)) << "a partial pair or a temporary file stayed behind";

    // The test creates none of the files named here. Status 2 instead of 1 shows that the command
    // line is judged before a file is opened.
    for (const std::string& args :
         std::vector<std::string>{"digests", "digests keygen " + P("k"), "digests sign a b 1x",
                                  "digests sign a b -1", "digests verify", "digests bless"}) {
        EXPECT_EQ(Tool(args).status, 2) << args;
    }
}

}  // namespace
