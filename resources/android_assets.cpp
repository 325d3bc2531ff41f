/*
 * Turns package paths into disk paths and leaves the disk access to the file helpers; an empty
 * result from LocalPath marks a refused path, which each lookup checks before it touches the disk.
 */
#include "resources/android_assets.h"

#include "engine/application.h"
#include "resources/file_util.h"

namespace res {

std::string AndroidAssets::LocalPath(const std::string& path) {
    if (!LoadManagerUtils::IsSafeRelativePath(path)) return {};
    return engine::Application::packagePath() + "/assets/" + path;
}

bool AndroidAssets::FileExists(const std::string& path) {
    const std::string local = LocalPath(path);
    return !local.empty() && RegularFileLength(local).has_value();
}

// Zero covers a refused or absent file as well as an empty one; FileExists tells them apart.
std::int64_t AndroidAssets::GetFileSize(const std::string& path) {
    const std::string local = LocalPath(path);
    if (local.empty()) return 0;
    return RegularFileLength(local).value_or(0);
}

std::optional<ByteArray> AndroidAssets::ReadAllBytes(const std::string& path) {
    const std::string local = LocalPath(path);
    if (local.empty()) return std::nullopt;
    return ReadWholeFile(local);
}

}  // namespace res
