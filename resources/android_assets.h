// Files of the application package. On this platform the package is a folder laid out like the
// phone's: a path "data/x" names "<package>/assets/data/x". A file that cannot be opened is absent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "resources/load_manager_utils.h"

namespace res {

class AndroidAssets {
  public:
    // path is relative to the package's "assets/" folder; a refused path is absent.
    static bool FileExists(const std::string& path);
    static std::int64_t GetFileSize(const std::string& path);
    static std::optional<ByteArray> ReadAllBytes(const std::string& path);

    // The file on disk that holds the package file, or the empty text for a refused path.
    static std::string LocalPath(const std::string& path);
};

}  // namespace res
