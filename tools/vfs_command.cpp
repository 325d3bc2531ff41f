// vtool vfs: builds containers (.vq5) from a folder, lists their index, and extracts their files.
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "resources/file_util.h"
#include "resources/load_manager_utils.h"
#include "resources/vfs/virtual_file_system.h"
#include "tools/command.h"
#include "tools/packing.h"

namespace {

namespace fs = std::filesystem;
using res::LoadManagerUtils;

constexpr const char* kUsage =
    "vfs pack <folder> <container> [--padding N] [--free N] [--follow-links] | vfs list <container> | "
    "vfs extract <container> <folder>";

constexpr const char* kHelp = R"(vfs pack <folder> <container>
    Packs every file below <folder> into a new container. Each file is stored under its path relative
    to the folder, standardised (lower case, "/" separators); two files that standardise alike are
    refused. A symbolic link is refused unless --follow-links is given; even then a link whose target
    lies outside the folder is refused, so nothing outside the folder is ever stored.
      --padding N      N extra bytes of room in each file's slot (default 0)
      --free N         a free slot of N bytes between consecutive files (default 0)
      --follow-links   store what symbolic links inside the folder point to
vfs list <container>
    Prints one line per index record, "file|free <offset> <length> <slot length> <path>", then the
    record count and the index position.
vfs extract <container> <folder>
    Writes every file of the container below <folder>. A stored path that would leave the folder is
    refused and nothing is written.

A container (.vq5) is: the data slots, then the index (an int32 record count, then each record as an
int32 length and that many bytes: int32 n, n bytes of path, int64 offset, int64 length, int64 slot
length, int32 state 0 free / 1 occupied), then an 8-byte trailer holding the index position; every
integer big-endian. list and extract read what they can of a damaged container, say how many records
of the count were read and where reading stopped, and exit with status 1.
Exit status: 0 done, 1 failed, 2 bad command line.
)";

// vfs pack <folder> <container> [--padding N] [--free N] [--follow-links]
int Pack(const std::vector<std::string>& args) {
    std::vector<std::string> positional;
    std::int64_t padding = 0;
    std::int64_t freeSlot = 0;
    bool followLinks = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--padding" || args[i] == "--free") {
            const std::string& option = args[i];
            (option == "--padding" ? padding : freeSlot) =
                tools::ParseWhole(option, tools::OptionValue(args, i), 0, 0x7fffffff);
        } else if (args[i] == "--follow-links") {
            followLinks = true;
        } else if (args[i].starts_with("-")) {
            throw tools::UsageError("unknown option " + args[i]);
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 2) throw tools::UsageError("vfs pack takes a folder and a container");
    const auto files = tools::PackContainer(positional[0], positional[1], {padding, freeSlot, followLinks});
    std::printf("%zu files packed into %s\n", files.size(), positional[1].c_str());
    return 0;
}

res::VirtualFileSystem LoadExisting(const std::string& path) {
    if (!res::RegularFileLength(path)) throw std::runtime_error("no container at " + path);
    res::VirtualFileSystem vfs;
    vfs.Load(path);
    return vfs;
}

// Status 1 and what was lost when the container is damaged; 0 otherwise.
int ReportDamage(const res::VirtualFileSystem& vfs) {
    if (!vfs.damage()) return 0;
    std::fprintf(stderr, "vtool vfs: %s is %s\n", vfs.fileSystemPath().c_str(),
                 vfs.damage()->Describe().c_str());
    return 1;
}

// vfs list <container>
int List(const std::vector<std::string>& args) {
    if (args.size() != 1) throw tools::UsageError("vfs list takes one container");
    const auto vfs = LoadExisting(args[0]);
    for (const res::FileEntry& e : vfs.allNodes) {
        std::printf("%s %lld %lld %lld %s\n", e.state == res::FileEntryState::Occupied ? "file" : "free",
                    static_cast<long long>(e.offset), static_cast<long long>(e.length),
                    static_cast<long long>(e.fileEntryLength), e.filePath.c_str());
    }
    std::printf("%zu records, index at %lld\n", vfs.allNodes.size(),
                static_cast<long long>(vfs.indexOffset()));
    std::fflush(stdout);
    return ReportDamage(vfs);
}

// vfs extract <container> <folder>: a damaged container gives up the files read before the damage.
int Extract(const std::vector<std::string>& args) {
    if (args.size() != 2) throw tools::UsageError("vfs extract takes a container and a folder");
    const auto vfs = LoadExisting(args[0]);
    const fs::path folder = args[1];
    int written = 0;
    for (const auto& [path, node] : vfs.fileEntryDict) {
        if (!LoadManagerUtils::IsSafeRelativePath(path)) {
            throw std::runtime_error("refusing to extract the unsafe path '" + path + "'");
        }
    }
    for (const auto& [path, node] : vfs.fileEntryDict) {
        const auto bytes = res::ReadFileRange(args[0], node->offset, node->length);
        if (!bytes) throw std::runtime_error("cannot read " + path + " from the container");
        const fs::path out = folder / path;
        fs::create_directories(out.parent_path());
        std::FILE* f = std::fopen(out.c_str(), "wb");
        if (f == nullptr) throw std::runtime_error("cannot write " + out.string());
        const bool ok = bytes->empty() || std::fwrite(bytes->data(), 1, bytes->size(), f) == bytes->size();
        if (std::fclose(f) != 0 || !ok) throw std::runtime_error("cannot write " + out.string());
        ++written;
    }
    std::printf("%d files extracted into %s\n", written, folder.c_str());
    std::fflush(stdout);
    return ReportDamage(vfs);
}

const tools::RegisterCommand reg("vfs", {kUsage, kHelp, [](const std::vector<std::string>& args) -> int {
                                             const std::vector<std::string> rest(
                                                 args.empty() ? args.end() : args.begin() + 1, args.end());
                                             const std::string sub = args.empty() ? "" : args[0];
                                             if (sub == "pack") return Pack(rest);
                                             if (sub == "list") return List(rest);
                                             if (sub == "extract") return Extract(rest);
                                             throw tools::UsageError(sub.empty()
                                                                         ? "vfs needs pack, list or extract"
                                                                         : "unknown vfs command " + sub);
                                         }});

}  // namespace
