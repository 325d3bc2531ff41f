// A temporary folder for a test, removed with everything in it when the test ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/application.h"
#include "resources/load_manager_utils.h"

namespace res::testing {

class TestFolder {
  public:
    // mkdtemp replaces the X's in place and creates the folder, so it needs a writable buffer and
    // gives each instance its own folder.
    TestFolder() {
        std::string templ = (std::filesystem::temp_directory_path() / "vandrel-res-XXXXXX").string();
        root_ = ::mkdtemp(templ.data());
    }
    // The error_code overload reports failure without throwing, so a file that cannot be removed
    // does not end the test run.
    ~TestFolder() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    // A copy would remove the folder while the other object still uses it.
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    std::string path() const { return root_.string(); }
    // The argument must be relative: joining an absolute path would replace the root.
    std::string Path(const std::string& relative) const { return (root_ / relative).string(); }

    std::string Write(const std::string& relative, const std::string& text) const {
        return Write(relative, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    // Creates missing parent folders and replaces an existing file; the bytes are written
    // unchanged.
    std::string Write(const std::string& relative, const std::vector<std::uint8_t>& bytes) const {
        const auto file = root_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return file.string();
    }

  private:
    std::filesystem::path root_;
};

// Points the load-manager paths at persistent/ and package/ folders below a test folder, and puts the
// editor switch back when it ends.
class AppFolders {
  public:
    explicit AppFolders(const TestFolder& folder)
        : persistent(folder.Path("persistent")), package(folder.Path("package")) {
        std::filesystem::create_directories(persistent + "/data");
        std::filesystem::create_directories(package + "/assets/data");
        engine::Application::SetPersistentDataPath(persistent);
        engine::Application::SetStreamingAssetsPath(package + "/assets");
        engine::Application::SetPackagePath(package);
        engine::Application::SetDataPath(folder.Path("app"));
        // Comes after the setters, so paths cached for an earlier folder are dropped and worked
        // out from the new ones.
        LoadManagerUtils::ClearCachedPaths();
    }
    // The cache is cleared again after the reset, or later code would still see paths into this
    // folder.
    ~AppFolders() {
        LoadManagerUtils::loadFromEditor = false;
        engine::Application::Reset();
        LoadManagerUtils::ClearCachedPaths();
    }
    AppFolders(const AppFolders&) = delete;
    AppFolders& operator=(const AppFolders&) = delete;

    std::string persistent;
    std::string package;
};

}  // namespace res::testing
