// vtool vfs: builds containers (.vq5) from a folder, lists their index, and extracts their files.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "resources/file_util.h"
#include "resources/load_manager_utils.h"
#include "resources/vfs/container_writer.h"
#include "resources/vfs/virtual_file_system.h"
#include "tools/command.h"

namespace {

namespace fs = std::filesystem;
using res::LoadManagerUtils;

std::int64_t ParseSize(const std::string& option, const std::string& text) {
    std::size_t used = 0;
    long long value = -1;
    try {
        value = std::stoll(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || value < 0)
        throw std::invalid_argument(option + " needs a byte count, not '" + text + "'");
    return value;
}

// vfs pack <folder> <container> [--padding N] [--free N]
int Pack(const std::vector<std::string>& args) {
    std::vector<std::string> positional;
    std::int64_t padding = 0;
    std::int64_t freeSlot = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--padding" || args[i] == "--free") {
            if (i + 1 >= args.size()) throw std::invalid_argument(args[i] + " needs a value");
            (args[i] == "--padding" ? padding : freeSlot) = ParseSize(args[i], args[i + 1]);
            ++i;
        } else if (args[i].starts_with("--")) {
            throw std::invalid_argument("unknown option " + args[i]);
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 2)
        throw std::invalid_argument("usage: vfs pack <folder> <container> [--padding N] [--free N]");
    const fs::path folder = positional[0];
    if (!fs::is_directory(folder)) throw std::invalid_argument("not a folder: " + folder.string());

    std::vector<std::pair<std::string, fs::path>> files;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        if (!item.is_regular_file()) continue;
        const std::string key =
            LoadManagerUtils::StandardizePath(fs::relative(item.path(), folder).generic_string());
        files.emplace_back(key, item.path());
    }
    std::sort(files.begin(), files.end());
    for (std::size_t i = 1; i < files.size(); ++i) {
        if (files[i].first == files[i - 1].first)
            throw std::invalid_argument("two files are both stored as " + files[i].first);
    }
    std::vector<res::ContainerItem> items;
    for (std::size_t i = 0; i < files.size(); ++i) {
        auto bytes = res::ReadWholeFile(files[i].second.string());
        if (!bytes) throw std::runtime_error("cannot read " + files[i].second.string());
        if (bytes->size() > 0x7fffffffu)
            throw std::runtime_error("file too large: " + files[i].second.string());
        if (i > 0 && freeSlot > 0)
            items.push_back({"", res::ByteArray(static_cast<std::size_t>(freeSlot)), 0, true});
        items.push_back({files[i].first, std::move(*bytes), padding, false});
    }
    res::WriteContainer(positional[1], items);
    std::printf("%zu files packed into %s\n", files.size(), positional[1].c_str());
    return 0;
}

res::VirtualFileSystem LoadExisting(const std::string& path) {
    if (!res::RegularFileLength(path)) throw std::runtime_error("no container at " + path);
    res::VirtualFileSystem vfs;
    vfs.Load(path);
    return vfs;
}

// vfs list <container>
int List(const std::vector<std::string>& args) {
    if (args.size() != 1) throw std::invalid_argument("usage: vfs list <container>");
    const auto vfs = LoadExisting(args[0]);
    for (const res::FileEntry& e : vfs.allNodes) {
        std::printf("%s %lld %lld %lld %s\n", e.state == res::FileEntryState::Occupied ? "file" : "free",
                    static_cast<long long>(e.offset), static_cast<long long>(e.length),
                    static_cast<long long>(e.fileEntryLength), e.filePath.c_str());
    }
    std::printf("%zu records, index at %lld\n", vfs.allNodes.size(),
                static_cast<long long>(vfs.indexOffset()));
    return 0;
}

// vfs extract <container> <folder>
int Extract(const std::vector<std::string>& args) {
    if (args.size() != 2) throw std::invalid_argument("usage: vfs extract <container> <folder>");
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
    return 0;
}

const tools::RegisterCommand reg("vfs", {"vfs pack <folder> <container> [--padding N] [--free N] | vfs list "
                                         "<container> | vfs extract <container> <folder>",
                                         [](const std::vector<std::string>& args) -> int {
                                             const std::vector<std::string> rest(
                                                 args.empty() ? args.end() : args.begin() + 1, args.end());
                                             const std::string sub = args.empty() ? "" : args[0];
                                             if (sub == "pack") return Pack(rest);
                                             if (sub == "list") return List(rest);
                                             if (sub == "extract") return Extract(rest);
                                             throw std::invalid_argument("usage: vfs pack|list|extract ...");
                                         }});

}  // namespace
