/*
 * Serves reads from the data folder or the application package, chosen by the load source and the
 * editor switch. In editor mode the existence, size and data calls go to plain files; otherwise
 * the path is standardised first and goes to the data folder or to AndroidAssets. For Auto these
 * calls run themselves again with a definite source, data before package. The text and Lua buffer
 * loads are built on LoadData and follow its choice, while the asset bundle loads resolve the
 * source themselves.
 */
#include "resources/load_manager.h"

#include <stdexcept>

#include "engine/application.h"
#include "engine/asset_bundle.h"
#include "engine/log.h"
#include "resources/android_assets.h"
#include "resources/file_util.h"

namespace res {
namespace {

// The data-folder file for a path, or the empty text when the path is refused.
std::string DataFile(const std::string& path) {
    // The empty text can mark a refusal because an accepted path always comes back with its folder
    // in front; callers test for it before touching the disk.
    if (!LoadManagerUtils::IsSafeRelativePath(path)) return {};
    return LoadManager::GetFullPath(path, LoadSource::Data);
}

// Entry names start below the package's asset root: "ui/a.txt" becomes "data/ui/a.txt".
std::string PackageEntry(const std::string& path) {
    return std::string(LoadManagerUtils::DATA) + "/" + path;
}

// In editor mode Auto reads the data folder.
LoadSource EditorSource(LoadSource source) {
    return source == LoadSource::Auto ? LoadSource::Data : source;
}

// The file an editor-mode read goes to, or the empty text when the path is refused.
std::string EditorFile(const std::string& path, LoadSource source) {
    // The check standardises a copy only, so the file is looked up with the letter case and
    // slashes the caller used.
    if (!LoadManagerUtils::IsSafeRelativePath(path)) return {};
    return LoadManager::GetFullPath(path, EditorSource(source));
}

}  // namespace

// Missing data gives the same empty text as an empty file; a caller that must tell them apart
// needs LoadData. The byte-order mark goes first because DecodeText expects bytes without one.
std::string TextFromData(std::optional<ByteArray> data, TextEncoding encoding) {
    if (!data) return {};
    return DecodeText(LoadManagerUtils::RemoveBOM(std::move(*data)), encoding);
}

// Turns a failed read into an exception, so an unreadable file is not mistaken for an empty
// buffer. The path serves only the message.
LuaByteBuffer ByteBufferFromData(std::optional<ByteArray> data, const std::string& path) {
    if (!data) throw std::runtime_error("cannot read file " + path);
    return LuaByteBuffer{std::move(*data)};
}

std::string LoadManager::GetFullPath(const std::string& path, LoadSource source) {
    switch (source) {
        case LoadSource::Data:
            return LoadManagerUtils::dataPath() + "/" + path;
        case LoadSource::Package:
            return LoadManagerUtils::packagePath() + "/" + path;
        case LoadSource::Auto:
            break;
    }
    // Auto names no folder, so callers settle on Data or Package before they join a path.
    return path;
}

// This loader works with loose files and package entries and keeps no list of containers, so the
// call has no effect.
void LoadManager::AppendFileSystem(const std::string&) {}

bool LoadManager::FileExists(const std::string& path, LoadSource source) {
    if (LoadManagerUtils::loadFromEditor) {
        const std::string file = EditorFile(path, source);
        // Editor mode accepts folders as well; the data folder branch below counts regular files
        // only.
        return !file.empty() && IsFileOrFolder(file);
    }
    const std::string p = LoadManagerUtils::StandardizePath(path);
    switch (source) {
        case LoadSource::Package:
            return AndroidAssets::FileExists(PackageEntry(p));
        case LoadSource::Data: {
            const std::string file = DataFile(p);
            return !file.empty() && RegularFileLength(file).has_value();
        }
        case LoadSource::Auto:
            break;
    }
    // The unchanged path is passed on, since each call standardises it again. Both calls name a
    // definite source, so the recursion ends after one level.
    return FileExists(path, LoadSource::Data) || FileExists(path, LoadSource::Package);
}

std::int64_t LoadManager::GetFileSize(const std::string& path, LoadSource source) {
    if (LoadManagerUtils::loadFromEditor) {
        const std::string file = EditorFile(path, source);
        return file.empty() ? 0 : RegularFileLength(file).value_or(0);
    }
    const std::string p = LoadManagerUtils::StandardizePath(path);
    switch (source) {
        case LoadSource::Package:
            return AndroidAssets::GetFileSize(PackageEntry(p));
        case LoadSource::Data: {
            const std::string file = DataFile(p);
            return file.empty() ? 0 : RegularFileLength(file).value_or(0);
        }
        case LoadSource::Auto:
            break;
    }
    const std::int64_t size = GetFileSize(path, LoadSource::Data);
    // A size of 0 stands for absent, which is what sends the lookup on to the package.
    return size != 0 ? size : GetFileSize(path, LoadSource::Package);
}

std::optional<ByteArray> LoadManager::LoadData(const std::string& path, LoadSource source) {
    if (LoadManagerUtils::loadFromEditor) {
        const std::string file = EditorFile(path, source);
        if (file.empty()) return std::nullopt;
        return ReadWholeFile(file);
    }
    const std::string p = LoadManagerUtils::StandardizePath(path);
    switch (source) {
        case LoadSource::Package:
            return AndroidAssets::ReadAllBytes(PackageEntry(p));
        case LoadSource::Data: {
            const std::string file = DataFile(p);
            if (file.empty()) return std::nullopt;
            return ReadWholeFile(file);
        }
        case LoadSource::Auto:
            break;
    }
    // Existence alone decides: when the data file is there but cannot be read, the result is
    // std::nullopt and the package is not tried.
    return LoadData(path, FileExists(path, LoadSource::Data) ? LoadSource::Data : LoadSource::Package);
}

LuaByteBuffer LoadManager::LoadLuaByteBuffer(const std::string& path, LoadSource source) {
    return ByteBufferFromData(LoadData(path, source), path);
}

std::string LoadManager::LoadText(const std::string& path, LoadSource source, TextEncoding encoding) {
    return TextFromData(LoadData(path, source), encoding);
}

std::shared_ptr<engine::AssetBundle> LoadManager::LoadAssetBundle(const std::string& path,
                                                                  LoadSource source) {
    const std::string p = LoadManagerUtils::StandardizePath(path);
    if (!LoadManagerUtils::IsSafeRelativePath(p)) return nullptr;
    // The package is used when asked for, or under Auto when the data folder lacks the file. It is
    // checked for the entry first and gives null without one; a data path goes to the engine
    // without such a check.
    if (source == LoadSource::Package ||
        (source == LoadSource::Auto && !FileExists(path, LoadSource::Data))) {
        if (!FileExists(path, LoadSource::Package)) return nullptr;
        // Addresses the entry inside the package file itself, with "!" between the package path
        // and the entry, unlike the streaming-assets folder that GetFullPath joins.
        return engine::AssetBundle::LoadFromFile(engine::Application::packagePath() + "!assets/data/" + p);
    }
    return engine::AssetBundle::LoadFromFile(GetFullPath(p, LoadSource::Data));
}

std::shared_ptr<engine::AssetBundleCreateRequest> LoadManager::LoadAssetBundleAsync(const std::string& path,
                                                                                    LoadSource source) {
    if (path.empty()) {
        engine::Debug::LogError("path is empty!");
        return nullptr;
    }
    // Auto must become a definite source here, because GetFullPath would return the bare path for
    // it. With an explicit source there is no existence check, and the engine call gets the path
    // as it stands.
    if (source == LoadSource::Auto) {
        if (FileExists(path, LoadSource::Data)) {
            source = LoadSource::Data;
        } else if (FileExists(path, LoadSource::Package)) {
            source = LoadSource::Package;
        } else {
            engine::Debug::LogError("file " + GetFullPath(path, LoadSource::Package) + " not exist!");
            return nullptr;
        }
    }
    const std::string p = LoadManagerUtils::StandardizePath(path);
    if (!LoadManagerUtils::IsSafeRelativePath(p)) return nullptr;
    return engine::AssetBundle::LoadFromFileAsync(GetFullPath(p, source));
}

// Answers only in editor mode and ignores the source. The persistent data folder is searched
// before the application's own, so a file in both is reported from the former.
std::optional<RealFileInfo> LoadManager::GetFileInfo(const std::string& path, LoadSource) {
    if (!LoadManagerUtils::loadFromEditor || !LoadManagerUtils::IsSafeRelativePath(path)) return std::nullopt;
    for (const std::string& file : {engine::Application::persistentDataPath() + "/data/" + path,
                                    engine::Application::dataPath() + "/Vandrel/" + path}) {
        // A loose file is its own container, so the range starts at 0 and covers the whole length.
        if (const auto length = RegularFileLength(file)) return RealFileInfo{file, 0, *length};
    }
    return std::nullopt;
}

std::string LoadManager::DescribeDataSource() const {
    return "the data folder " + LoadManagerUtils::dataPath();
}

}  // namespace res
