// Loads arbitrary bytes as a container index and walks what was read.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "resources/vfs/virtual_file_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/fuzz_vfs_load_" + std::to_string(::getpid()) + ".vq5";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    res::VirtualFileSystem vfs;
    vfs.Load(path);
    for (const res::FileEntry& entry : vfs.GetAllFiles()) {
        const res::FileEntry* found = vfs.Get(entry.filePath);
        if (found == nullptr || found->length > found->fileEntryLength || found->offset < 0 ||
            found->offset + found->fileEntryLength > vfs.indexOffset()) {
            __builtin_trap();  // the reader let a record through that breaks the format's rules
        }
    }
    return 0;
}
