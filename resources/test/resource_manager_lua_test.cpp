/*
 * Runs Lua scripts against the resource wrappers, with a real ResourceManager working on files in
 * a temporary folder. The fixture writes a manifest, one bundle and one container, lets the
 * manager open them, registers the wrappers and hands the scripts the manager as rm and the
 * container's path as container. Three of the tests assert inside the scripts, so a wrong value
 * surfaces as a script error; the wrong-argument test catches each error in Lua and compares its
 * text in C++. The bundle cache, the manifest and the editor switch are static state, so what one
 * script changes would otherwise reach the next test.
 */
#include "resources/resource_manager_lua.h"

#include <gtest/gtest.h>

#include "binding/lua_error.h"
#include "binding/lua_registrar.h"
#include "binding/lua_state.h"
#include "core/base.h"
#include "engine/bundle_writer.h"
#include "engine/game_object.h"
#include "engine/test/engine_fixture.h"
#include "resources/resource_manager.h"
#include "resources/test/fake_load_manager.h"
#include "resources/test/test_folder.h"
#include "resources/vfs/container_writer.h"

namespace res {
namespace {

// Copies the characters without a terminator, so "return 1" becomes 8 bytes, the size the scripts
// expect.
ByteArray Bytes(const std::string& s) {
    return ByteArray(s.begin(), s.end());
}

class ResourceLuaTest : public enginetest::EngineTest {
  protected:
    // The order matters: app creates the persistent folder and points the engine's paths at it, so
    // it comes before the container is written and before Initialize looks for the manifest. The
    // wrappers are registered before the manager is handed to Lua as a global.
    void SetUp() override {
        EngineTest::SetUp();
        app = std::make_unique<testing::AppFolders>(folder);
        // The manifest is itself a bundle, stored under the name data inside the data folder, and
        // that name is what Initialize receives. It lists ui/main.orvex3d with no dependencies.
        folder.Write("package/assets/data/data",
                     engine::BuildBundle({engine::ManifestAsset({{"ui/main.orvex3d", {}}})}));
        folder.Write("package/assets/data/ui/main.orvex3d",
                     engine::BuildBundle({{"Main", engine::AssetType::TextAsset, Bytes("hello")}}));
        // The first item holds 8 bytes at offset 0. The last argument of the second marks its
        // record as unoccupied: it still counts in allNodes, but GetAllFiles leaves it out and Get
        // finds nothing under x.
        WriteContainer(app->persistent + "/android_0.vq5",
                       {{"lua64/ui/login.lua", Bytes("return 1")}, {"x", Bytes("pad"), 0, true}});
        auto* object = engine::GameObject::Create("GameManager");
        manager = object->AddComponent<ResourceManager>();
        manager->AppendVFS(app->persistent + "/android_0.vq5");
        manager->Initialize("data");
        {
            // The managers' base class, which the frame's wrappers register in the client.
            binding::Registrar r(lua.L());
            r.BeginModule("LuaFramework");
            r.BeginClass<core::Manager>("Manager");
            r.EndClass();
            r.EndModule();
        }
        RegisterResourceWrappers(lua.L());
        lua.SetGlobal("rm", manager);
        // The same string that AppendVFS received, because a script compares it with the
        // absolutePath of a file's info.
        lua.SetGlobal("container", app->persistent + "/android_0.vq5");
    }
    // Dropping app puts the paths and the editor switch back even when a script stopped between
    // setting loadFromEditor and clearing it.
    void TearDown() override {
        app.reset();
        EngineTest::TearDown();
    }

    // Members are destroyed in reverse order: the Lua state closes first, then the folder is
    // removed, and clean goes last.
    testing::CleanCaches clean;
    testing::TestFolder folder;
    std::unique_ptr<testing::AppFolders> app;
    ResourceManager* manager = nullptr;
    binding::LuaState lua;
};

// Follows one file through each layer the scripts can reach: the path helpers, the manager's own
// load manager, a second load manager built by the script, and the bare container index.
TEST_F(ResourceLuaTest, ScriptsReachPathsLoadManagersAndContainers) {
    // The raw string hands backslashes to Lua untouched, so Lua itself turns "A\\B.Lua" into one
    // backslash and \239\187\191 into the UTF-8 byte order mark. A missing file is nil from
    // LoadData but a Lua error from LoadLuaByteBuffer. GetRealPath adds the suffix in normal mode
    // and strips it in editor mode, so the switch must be cleared before the file checks that
    // follow.
    lua.DoString(R"(
        assert(LoadManagerUtils.platformName == "android" and LoadManagerUtils.DATA == "data")
        assert(LoadManagerUtils.StandardizePath("A\\B.Lua") == "a/b.lua")
        assert(LoadManagerUtils.PathEquals("A\\b", "a/B") and LoadManagerUtils.PathEquals(nil, nil))
        assert(not LoadManagerUtils.PathEquals(nil, ""))
        assert(LoadManagerUtils.RemoveBOM("\239\187\191A") == "A")
        assert(LoadManagerUtils.GetRealPath("UI/Main") == "ui/main.orvex3d")
        LoadManagerUtils.loadFromEditor = true
        assert(LoadManagerUtils.GetRealPath("ui/main.orvex3d") == "ui/main")
        LoadManagerUtils.loadFromEditor = false
        assert(LoadSource.Auto == 0 and LoadSource.Package == 1 and LoadSource.Data == 2)

        local lm = rm.loadManager
        assert(lm:FileExists("Lua64/UI/Login.lua", LoadSource.Data))
        assert(lm:LoadText("lua64/ui/login.lua", LoadSource.Auto) == "return 1")
        assert(lm:LoadData("missing", LoadSource.Auto) == nil)
        local info = lm:GetFileInfo("lua64/ui/login.lua", LoadSource.Data)
        assert(info.absolutePath == container and info.offset == 0 and info.size == 8)
        assert(not pcall(function() lm:LoadLuaByteBuffer("missing", LoadSource.Auto) end))

        local own = VFSLoadManager.New()
        own:AppendFileSystem(container)
        assert(own:GetFileSize("lua64/ui/login.lua", LoadSource.Data) == 8)

        local vfs = VirtualFileSystem.New()
        vfs:Load(container)
        assert(#vfs.allNodes == 2 and #vfs:GetAllFiles() == 1)
        assert(vfs:Get("lua64/ui/login.lua").length == 8 and vfs:Get("x") == nil)
        assert(vfs.allNodes[2].state == FileEntryState.Unoccupy)
        local e = FileEntry.New()
        e.filePath = "a"
        assert(#e:Serialize() == 33)
    )",
                 "paths");
}

TEST_F(ResourceLuaTest, ScriptsLoadAssetsAndStepTasks) {
    // The count is 2 because each LoadAsset adds a reference, even the one whose asset name is not
    // found, while FindCache adds none. The bundle is cached by then, so the async load is done at
    // once, without a frame in between. The second argument of FileExists decides whether the
    // bundle suffix is added to the path.
    lua.DoString(R"(
        local main = rm:LoadAsset("UI/Main", "Main")
        assert(main.text == "hello" and main.name == "Main" and main.type == "TextAsset")
        assert(rm:LoadAsset("ui/main", "Nothing") == nil)
        local task = BundleManager.FindCache("ui/main.orvex3d", LoadSource.Auto)
        assert(task.referenceCount == 2 and task.isDone and task.bundle.name == "main.orvex3d")
        assert(BundleManager.manifest:GetDirectDependencies("ui/main.orvex3d")[1] == nil)

        local async = rm:LoadAssetAsync("ui/main", "Main")
        assert(async.isDone and async.resource.text == "hello" and async.error == "")
        assert(rm:FileExists("ui/main", true) and not rm:FileExists("ui/main", false))
        assert(not pcall(function() rm:LoadAsset("ui/main", nil, "Mesh") end))
    )",
                 "assets");
}

// The messages a script gets for wrong arguments and a wrong object, as the scripts have always seen
// them. Setters run from the class's __newindex, so their messages carry no line.
TEST_F(ResourceLuaTest, WrongArgumentsGiveTheArgumentErrors) {
    // A one-line Lua statement and the exact error text it must raise; "none" stands for a call
    // that succeeds.
    struct Case {
        const char* call;
        const char* message;
    };
    // The order counts: the LoadAsset case leaves ui/main in the cache, and the FindCache cases
    // after it need it there. The bad Unload and UnloadAllAssetBundles calls fail on their
    // arguments, so they leave it cached. A colon call numbers arguments after the object, a dot
    // call counts the object as #1; likewise a static setter reports its value as #1 and an
    // object's setter as #2.
    const Case cases[] = {
        {"LoadManagerUtils.StandardizePath({})",
         "s:1: bad argument #1 to 'StandardizePath' (string expected, got table)"},
        {"LoadManagerUtils.PathEquals('a', {})",
         "s:1: bad argument #2 to 'PathEquals' (string expected, got table)"},
        {"LoadManagerUtils.RemoveBOM(true)",
         "s:1: bad argument #1 to 'RemoveBOM' (string expected, got boolean)"},
        {"LoadManagerUtils.loadFromEditor = 1", "bad argument #1 to '?' (boolean expected, got number)"},
        {"RealFileInfo.New().offset = 2^70",
         "bad argument #2 to '?' (integer in range expected, got number)"},
        {"RealFileInfo.New().absolutePath = {}", "bad argument #2 to '?' (string expected, got table)"},
        {"rm.loadManager:AppendFileSystem()",
         "s:1: bad argument #1 to 'AppendFileSystem' (string expected, got no value)"},
        {"VFSLoadManager.New().AppendFileSystem(rm, 'x')",
         "s:1: bad argument #1 to 'AppendFileSystem' (ILoadManager expected, got "
         "LuaFramework.ResourceManager)"},
        {"rm:LoadAsset('ui/main', 'Main'):Unload(true)",
         "s:1: attempt to call method 'Unload' (a nil value)"},
        {"BundleManager.FindCache('ui/main.orvex3d', 0):Unload(1)",
         "s:1: attempt to call method 'Unload' (a nil value)"},
        {"BundleManager.FindCache('ui/main.orvex3d', 0).bundle:Unload(1)",
         "s:1: bad argument #1 to 'Unload' (boolean expected, got number)"},
        {"BundleManager.FindCache('ui/main.orvex3d', 0).referenceCount = 'x'",
         "bad argument #2 to '?' (number expected, got string)"},
        {"BundleManager.FindCache('ui/main.orvex3d', 0).path = {}",
         "bad argument #2 to '?' (string expected, got table)"},
        {"BundleManager.FindCache('ui/main.orvex3d', 0).isDone = true",
         "s:1: BundleTask has no writable member 'isDone'"},
        {"BundleManager.FindCache('ui/main.orvex3d', 0).ForceDone(rm)",
         "s:1: bad argument #1 to 'ForceDone' (BundleTask expected, got LuaFramework.ResourceManager)"},
        {"BundleManager.UnloadAllAssetBundles()",
         "s:1: bad argument #1 to 'UnloadAllAssetBundles' (boolean expected, got no value)"},
        {"BundleManager.manifest:GetDirectDependencies({})",
         "s:1: bad argument #1 to 'GetDirectDependencies' (string expected, got table)"},
        {"FileEntry.New().state = 'x'", "bad argument #2 to '?' (number expected, got string)"},
        {"FileEntry.New().length = 0.5", "none"},
        {"VirtualFileSystem.New():Load({})", "s:1: bad argument #1 to 'Load' (string expected, got table)"},
        {"VirtualFileSystem.New().Load(rm, 'x')",
         "s:1: bad argument #1 to 'Load' (VirtualFileSystem expected, got LuaFramework.ResourceManager)"},
        {"rm:AppendVFS({})", "s:1: bad argument #1 to 'AppendVFS' (string expected, got table)"},
        {"rm:GetFileSize()", "s:1: bad argument #1 to 'GetFileSize' (string expected, got no value)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // The pcall turns the error into the global message. The chunk name "=s" makes Lua report
        // the position as "s:1:", since the whole script is one line.
        lua.DoString(
            std::string("local ok, e = pcall(function() ") + c.call + " end) message = ok and 'none' or e",
            "=s");
        // A message that is missing or not a string reads as "?", which matches none of the cases.
        EXPECT_EQ(lua.GetGlobal<std::string>("message").value_or("?"), c.message);
    }
}

// Checks that fields written by scripts reach the C++ objects, and that nil empties a list or
// clears a reference instead of being refused.
TEST_F(ResourceLuaTest, ScriptsFillTasksTheManifestAndTheRecords) {
    // The fields resource, bundle and Current show one and the same object, so setting resource
    // changes all three. SetDone refuses a task where a bundle belongs, and resourceType refuses
    // an unknown name. The manifest is static, so the script keeps the old one and puts it back.
    // Assigning allNodes rebuilds the path lookup: after the swap the renamed record sits at index
    // 2, the old path finds nothing and the new one still gives the 8 bytes.
    lua.DoString(R"(
        local loaded = BundleManager.LoadTask(rm.loadManager, "ui/main.orvex3d", LoadSource.Auto)
        local bundle = loaded.bundle
        assert(bundle ~= nil)

        -- a bundle task built and completed by the script
        local task = BundleTask.New(nil)
        assert(task.referenceCount == 1 and not task.m_IsDone and not task.isDone)
        task.path = "ui/own.orvex3d"
        task.source = LoadSource.Data
        task.resourceType = "TextAsset"
        assert(task.path == "ui/own.orvex3d" and task.source == LoadSource.Data and task.resourceType == "TextAsset")
        task:SetDependencies({loaded})
        assert(task.dependencies[1] == loaded)
        task.dependencies = nil
        assert(#task.dependencies == 0)
        task:SetDone(bundle)
        assert(task.isDone and task.m_IsDone and task.bundle == bundle and task.Current == bundle)
        assert(not task:MoveNext())
        task:Reset()
        task.m_IsDone = false
        assert(not task.isDone)
        task.resource = nil
        assert(task.resource == nil and task.bundle == nil and task.Current == nil)
        task.resource = bundle
        assert(task.bundle == bundle)
        assert(not pcall(function() task:SetDone(loaded) end))
        assert(not pcall(function() task.resourceType = "NoSuchType" end))

        -- the manifest is the scripts' to replace
        local manifest = BundleManager.manifest
        BundleManager.manifest = nil
        assert(BundleManager.manifest == nil)
        BundleManager.manifest = manifest
        assert(BundleManager.manifest == manifest)
        assert(not pcall(function() BundleManager.manifest = bundle end))

        -- the records of a container, replaced; lookups by path follow them
        local vfs = VirtualFileSystem.New()
        vfs:Load(container)
        local nodes = vfs.allNodes
        nodes[1].filePath = "lua64/ui/renamed.lua"
        vfs.allNodes = {nodes[2], nodes[1]}
        assert(#vfs.allNodes == 2 and vfs.allNodes[2].filePath == "lua64/ui/renamed.lua")
        assert(vfs:Get("lua64/ui/login.lua") == nil and vfs:Get("lua64/ui/renamed.lua").length == 8)
        vfs.allNodes = nil
        assert(#vfs.allNodes == 0 and vfs:Get("lua64/ui/renamed.lua") == nil)
    )",
                 "fields");
}

}  // namespace
}  // namespace res
