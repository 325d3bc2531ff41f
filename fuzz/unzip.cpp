// Unpacks arbitrary bytes as a package: nothing may crash, and nothing may land outside the folder.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "resources/lua_unzip_helper.h"

namespace fs = std::filesystem;

namespace {

// One fixed folder, emptied at start, so that runs that end without cleaning up leave only it.
const fs::path& Root() {
    static const fs::path root = [] {
        fs::path p = fs::temp_directory_path() / "vandrel_fuzz_unzip";
        std::error_code ec;
        fs::remove_all(p, ec);
        fs::create_directories(p / "release");
        return p;
    }();
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool init = [] {
        res::UnzipLimits limits;
        limits.maxEntries = 64;
        limits.maxTotalBytes = 1 << 20;
        res::LuaUnzipHelper::SetLimits(limits);
        return true;
    }();
    (void)init;
    const fs::path release = Root() / "release";
    try {
        res::LuaUnzipHelper::StartUnzipJobSync(std::span<const std::uint8_t>(data, size), release.string(),
                                               nullptr, nullptr);
    } catch (const res::UnzipError&) {
    }
    // The folder holds only the release folder; anything else escaped.
    for (auto& e : fs::directory_iterator(Root()))
        if (e.path() != release) std::abort();
    std::error_code ec;
    fs::remove_all(release, ec);
    return 0;
}
