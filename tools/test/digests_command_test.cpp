#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// vtool sits beside this test program unless VTOOL names it.
std::string VtoolPath() {
    if (const char* v = std::getenv("VTOOL")) return v;
    return (fs::read_symlink("/proc/self/exe").parent_path() / "vtool").string();
}

int Vtool(const std::string& args) {
    std::string cmd = VtoolPath() + " " + args + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DigestsCommand, KeygenSignVerifyAndDetectTampering) {
    fs::path dir = fs::temp_directory_path() / ("vtool_digests_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data/lua64/ui");
    std::ofstream(dir / "data/lua64/ui/login.lua") << "return 1";
    std::ofstream(dir / "mod.bin") << "module";
    std::string d = dir.string();

    ASSERT_EQ(Vtool("digests keygen " + d + "/key.pem " + d + "/key.pub"), 0);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "key.pem").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);  // the private key is readable by its owner only
    EXPECT_NE(Vtool("digests keygen " + d + "/key.pem " + d + "/other.pub"), 0);  // never overwrites a key
    ASSERT_EQ(Vtool("digests keygen " + d + "/other.pem " + d + "/other.pub"), 0);

    ASSERT_EQ(Vtool("digests sign " + d + "/key.pem " + d + "/list.json 4 " + d +
                    "/data internal/m.dll.txt=" + d + "/mod.bin"),
              0);
    std::ifstream in(dir / "list.json");
    std::string list((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(list.find("\"lua64/ui/login.lua\""), std::string::npos);
    EXPECT_NE(list.find("\"internal/m.dll.txt\""), std::string::npos);

    EXPECT_EQ(Vtool("digests verify " + d + "/key.pub " + d + "/list.json"), 0);
    EXPECT_EQ(Vtool("digests verify " + d + "/other.pub " + d + "/list.json"), 1);
    fs::copy_file(dir / "list.json", dir / "data/list.json");  // an extra unlisted file is no failure
    EXPECT_EQ(Vtool("digests verify " + d + "/key.pub " + d + "/list.json " + d + "/data"),
              1);  // internal/m is absent
    fs::create_directories(dir / "data/internal");
    fs::copy_file(dir / "mod.bin", dir / "data/internal/m.dll.txt");
    EXPECT_EQ(Vtool("digests verify " + d + "/key.pub " + d + "/list.json " + d + "/data"), 0);
    std::ofstream(dir / "data/lua64/ui/login.lua") << "return 2";
    EXPECT_EQ(Vtool("digests verify " + d + "/key.pub " + d + "/list.json " + d + "/data"), 1);
    std::ofstream(dir / "list.json", std::ios::app) << " ";
    EXPECT_EQ(Vtool("digests verify " + d + "/key.pub " + d + "/list.json"), 1);
    fs::remove_all(dir);
}

}  // namespace
