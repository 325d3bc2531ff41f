// The folder in the temporary directory that belongs to one benchmark process: made on first use,
// removed with everything in it when the process ends, so no benchmark leaves files behind.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

namespace bench {

class TempFolder {
  public:
    explicit TempFolder(const std::string& name)
        : path_(std::filesystem::temp_directory_path() /
                ("vandrel_bench_" + name + "_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// This process's folder; a function-local static, so it outlives every static made after it.
inline const std::filesystem::path& ProcessFolder(const std::string& name) {
    static const TempFolder folder(name);
    return folder.path();
}

}  // namespace bench
