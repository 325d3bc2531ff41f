// Whole-file reads and writes for tests that compare file contents.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace res::testing {

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace res::testing
