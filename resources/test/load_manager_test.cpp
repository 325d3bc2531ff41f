/*
 * Checks how LoadManager finds and reads files and bundles in two places, the persistent data
 * folder and the package folder. The fixture builds both trees in a temporary folder, and the
 * tests put different contents under the same name to see which copy was used. Auto prefers the
 * data folder and falls back to the package, while Data and Package look in one place. Editor mode
 * follows other rules: names are taken exactly as written, and the fallback is the application's
 * asset folder.
 */
#include "resources/load_manager.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/asset_bundle.h"
#include "engine/bundle_writer.h"
#include "resources/test/log_capture.h"
#include "resources/test/test_folder.h"

namespace res {
namespace {

using testing::AppFolders;
using testing::LogCapture;
using testing::TestFolder;

ByteArray Bytes(const std::string& s) {
    return ByteArray(s.begin(), s.end());
}

class LoadManagerTest : public ::testing::Test {
  protected:
    LoadManagerTest() : app(folder) {}
    // Contents differ between this tree and the package one, so the text that comes back tells
    // which tree answered.
    void Data(const std::string& path, const std::string& text) {
        folder.Write("persistent/data/" + path, text);
    }
    void Package(const std::string& path, const std::string& text) {
        folder.Write("package/assets/data/" + path, text);
    }

    // Members are constructed in the order they are declared, and app takes folder in its
    // constructor, so folder has to stay first.
    TestFolder folder;
    AppFolders app;
    LoadManager manager;
};

TEST_F(LoadManagerTest, SourcesAndAutoFallback) {
    Data("both.txt", "DATA");
    Package("both.txt", "PACKAGE");
    Package("pkg/only.txt", "PKG");
    Data("empty.txt", "");
    Package("empty.txt", "PKG");
    folder.Write("persistent/outside.txt", "SECRET");  // reachable only through ".."

    struct Case {
        std::string path;
        LoadSource source;
        bool exists;
        std::int64_t size;
        std::optional<std::string> data;
    };
    // The size gives away the source: 4 is "DATA" and 7 is "PACKAGE". For empty.txt the two calls
    // part ways, as GetFileSize skips the empty data file and reports 3 while LoadData returns its
    // empty contents. From the data folder "../outside.txt" leads to a file that exists, so a
    // false result means the path was refused and not that nothing was there.
    const Case cases[] = {
        {"both.txt", LoadSource::Auto, true, 4, "DATA"},
        {"Both.TXT", LoadSource::Data, true, 4, "DATA"},  // standardised before use
        {"both.txt", LoadSource::Package, true, 7, "PACKAGE"},
        {"PKG\\Only.txt", LoadSource::Auto, true, 3, "PKG"},
        {"pkg/only.txt", LoadSource::Data, false, 0, std::nullopt},
        {"empty.txt", LoadSource::Auto, true, 3, ""},  // a 0-byte data file: size from the package
        {"missing.txt", LoadSource::Auto, false, 0, std::nullopt},
        {"../outside.txt", LoadSource::Data, false, 0, std::nullopt},
        {"../outside.txt", LoadSource::Auto, false, 0, std::nullopt},
        {"../../persistent/outside.txt", LoadSource::Package, false, 0, std::nullopt},
        {"", LoadSource::Auto, false, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " source " + std::to_string(static_cast<int>(c.source)));
        EXPECT_EQ(manager.FileExists(c.path, c.source), c.exists);
        EXPECT_EQ(manager.GetFileSize(c.path, c.source), c.size);
        const auto data = manager.LoadData(c.path, c.source);
        // An empty file gives an empty value and a missing one gives no value, so both states have
        // to be compared before the bytes.
        ASSERT_EQ(data.has_value(), c.data.has_value());
        if (data) {
            EXPECT_EQ(*data, Bytes(*c.data));
        }
        // Outside editor mode GetFileInfo returns nothing, even for files that exist.
        EXPECT_FALSE(manager.GetFileInfo(c.path, c.source).has_value());
    }
}

TEST_F(LoadManagerTest, TextAndByteBuffer) {
    Data("bom.txt", "\xEF\xBB\xBFhello");
    // The length is passed because the literal contains zero bytes and would otherwise stop after
    // "h". The pairs 68 00 and E9 00 are UTF-16 little-endian for "hé", and é becomes C3 A9 in
    // UTF-8.
    Package("wide.txt", std::string("h\0\xE9\0", 4));
    EXPECT_EQ(manager.LoadText("bom.txt", LoadSource::Auto), "hello");
    EXPECT_EQ(manager.LoadText("wide.txt", LoadSource::Package, TextEncoding::Unicode), "h\xC3\xA9");
    EXPECT_EQ(manager.LoadText("missing.txt", LoadSource::Auto), "");
    // The byte buffer keeps the three mark bytes that LoadText strips, so 8 bytes come back for
    // "hello". The two also differ for a missing file: LoadText returns an empty string, while
    // this one throws.
    EXPECT_EQ(manager.LoadLuaByteBuffer("bom.txt", LoadSource::Data).data, Bytes("\xEF\xBB\xBFhello"));
    EXPECT_THROW(manager.LoadLuaByteBuffer("missing.txt", LoadSource::Auto), std::runtime_error);
}

TEST_F(LoadManagerTest, EditorMode) {
    LoadManagerUtils::loadFromEditor = true;
    Data("Folder/Exact.txt", "EDIT");
    folder.Write("app/Vandrel/assets/only.txt", "APP");
    EXPECT_TRUE(manager.FileExists("Folder", LoadSource::Auto));  // folders count
    EXPECT_TRUE(manager.FileExists("Folder/Exact.txt", LoadSource::Data));
    // The file on disk is "Folder/Exact.txt", so this check relies on a file system that tells
    // upper from lower case.
    EXPECT_FALSE(manager.FileExists("folder/exact.txt", LoadSource::Auto));  // not standardised
    EXPECT_EQ(manager.GetFileSize("Folder/Exact.txt", LoadSource::Auto), 4);
    EXPECT_EQ(manager.LoadData("Folder/Exact.txt", LoadSource::Auto), Bytes("EDIT"));
    EXPECT_FALSE(manager.FileExists("../persistent", LoadSource::Auto));

    const auto info = manager.GetFileInfo("Folder/Exact.txt", LoadSource::Auto);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->absolutePath, app.persistent + "/data/Folder/Exact.txt");
    // A plain file on disk starts at its own beginning, hence offset 0.
    EXPECT_EQ(info->offset, 0);
    EXPECT_EQ(info->size, 4);
    // This file is absent from the data folder, so it is found under app/Vandrel, and the absolute
    // path shows which folder matched.
    const auto appInfo = manager.GetFileInfo("assets/only.txt", LoadSource::Auto);
    ASSERT_TRUE(appInfo);
    EXPECT_EQ(appInfo->absolutePath, folder.Path("app") + "/Vandrel/assets/only.txt");
    EXPECT_EQ(appInfo->size, 3);
    EXPECT_FALSE(manager.GetFileInfo("nothing.txt", LoadSource::Auto));
}

TEST_F(LoadManagerTest, BundlesFromDataAndPackage) {
    // The asset is stored as "Main" and later loaded as "main", so the bundle's lookup must ignore
    // case.
    auto bundle = [](const std::string& text) {
        return engine::BuildBundle({{"Main", engine::AssetType::TextAsset, Bytes(text)}});
    };
    folder.Write("persistent/data/ui.orvex3d", bundle("from data"));
    folder.Write("package/assets/data/ui.orvex3d", bundle("from package"));
    folder.Write("package/assets/data/pkg.orvex3d", bundle("package only"));
    // Null bundles and missing assets become distinct words, so a failed comparison says which
    // step went wrong.
    auto text = [](const std::shared_ptr<engine::AssetBundle>& b) {
        if (!b) return std::string("null");
        auto asset = std::dynamic_pointer_cast<engine::TextAsset>(b->LoadAsset("main"));
        return asset ? asset->text() : std::string("no asset");
    };
    EXPECT_EQ(text(manager.LoadAssetBundle("UI.orvex3d", LoadSource::Auto)), "from data");
    EXPECT_EQ(text(manager.LoadAssetBundle("ui.orvex3d", LoadSource::Package)), "from package");
    EXPECT_EQ(text(manager.LoadAssetBundle("pkg.orvex3d", LoadSource::Auto)), "package only");
    {
        LogCapture log;
        EXPECT_EQ(text(manager.LoadAssetBundle("pkg.orvex3d", LoadSource::Data)), "null");
        EXPECT_EQ(text(manager.LoadAssetBundle("none.orvex3d", LoadSource::Package)), "null");
        // From the data folder this path leads back to the existing ui.orvex3d, so null shows that
        // the ".." itself is refused.
        EXPECT_EQ(text(manager.LoadAssetBundle("../data/ui.orvex3d", LoadSource::Auto)), "null");
    }

    auto request = manager.LoadAssetBundleAsync("pkg.orvex3d", LoadSource::Auto);
    ASSERT_TRUE(request);
    // Polling is what moves the load on: the first isDone returns false and the second true. An
    // extra call before this one would break the expectation.
    EXPECT_FALSE(request->isDone());
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->progress(), 1.0f);
    EXPECT_EQ(text(request->assetBundle()), "package only");
}

TEST_F(LoadManagerTest, AsyncBundleErrorsAreLogged) {
    LogCapture log;
    EXPECT_EQ(manager.LoadAssetBundleAsync("", LoadSource::Auto), nullptr);
    EXPECT_EQ(manager.LoadAssetBundleAsync("none.orvex3d", LoadSource::Auto), nullptr);
    // Both failures return null instead of a request, and the order of the messages matters too.
    // For Auto, the message names the package path, the last place tried.
    EXPECT_EQ(log.errors,
              (std::vector<std::string>{"path is empty!",
                                        "file " + app.package + "/assets/data/none.orvex3d not exist!"}));
}

}  // namespace
}  // namespace res
