// Unpacks a package built from the input (see fuzz_archive.h), or the input itself when it is a zip
// archive, so entry names and contents are fuzzed behind the archive's checksums: nothing may crash, and
// nothing may land outside the folder.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_archive.h"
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
    std::vector<std::uint8_t> built;
    const auto archive = fuzz::ArchiveFor(data, size, built);
    if (!archive) return 0;
    const fs::path release = Root() / "release";
    try {
        res::LuaUnzipHelper::StartUnzipJobSync(*archive, release.string(), nullptr, nullptr);
    } catch (const res::UnzipError&) {
    }
    // The folder holds only the release folder; anything else escaped.
    for (auto& e : fs::directory_iterator(Root()))
        if (e.path() != release) std::abort();
    std::error_code ec;
    fs::remove_all(release, ec);
    return 0;
}
