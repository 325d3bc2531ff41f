// Script wrappers of the resource subsystem: argument checks, the call, the results. A Lua string
// stands for a text and a byte array alike; an asset type is given by its name ("TextAsset") or nil
// for any asset; a text encoding by "utf-8" (also nil), "unicode" or "ascii".
#include "resources/resource_manager_lua.h"

#include <functional>
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "binding/lua_ref.h"
#include "binding/lua_registrar.h"
#include "binding/lua_stack.h"
#include "core/base.h"
#include "engine/asset_bundle.h"
#include "engine/routine.h"
#include "resources/asset_manager.h"
#include "resources/bundle_manager.h"
#include "resources/load_manager.h"
#include "resources/lua_unzip_helper.h"
#include "resources/main_thread_progress.h"
#include "resources/resource_manager.h"
#include "resources/vfs/container_maintenance.h"
#include "resources/vfs/vfs_load_manager.h"
#include "resources/vfs/virtual_file_system.h"

namespace res {
namespace {

using binding::Check;
using binding::CheckArgs;
using binding::CheckSelf;
using binding::Push;
using binding::Self;

std::string OptStr(lua_State* L, int idx) {
    // A missing argument and an explicit nil count the same, so a script can leave the name off at
    // the end of the call or write nil to reach the arguments after it.
    return lua_isnoneornil(L, idx) ? std::string() : Check<std::string>(L, idx);
}
LoadSource Source(lua_State* L, int idx) {
    // A missing source means Auto. Any other value is an integer cast as it stands; scripts take
    // it from the LoadSource constants registered below, which are the same enum values.
    return lua_isnoneornil(L, idx) ? LoadSource::Auto : static_cast<LoadSource>(Check<std::int32_t>(L, idx));
}
ByteArray Bytes(lua_State* L, int idx) {
    // The bytes are copied out of the Lua string, so the array does not depend on the string
    // staying on the stack.
    const std::string_view s = Check<std::string_view>(L, idx);
    return ByteArray(s.begin(), s.end());
}
// Any value: its truth.
bool Flag(lua_State* L, int idx) {
    // Lua's own rule applies: only nil, false and a missing argument are false. A script that
    // passes 0 for the flag gets true.
    return lua_toboolean(L, idx) != 0;
}
void PushBytes(lua_State* L, const std::optional<ByteArray>& bytes) {
    // An empty file and an absent one stay apart: an array without bytes is still pushed as a
    // value, and only a missing array becomes nil.
    if (bytes) {
        Push(L, *bytes);
    } else {
        lua_pushnil(L);
    }
}

engine::AssetType Type(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return engine::AssetType::Object;
    const auto type = engine::AssetTypeFromName(Check<std::string_view>(L, idx));
    // luaL_argerror raises a Lua error and does not return, so the dereference below is reached
    // only with a known type.
    if (!type) luaL_argerror(L, idx, "an asset type name expected");
    return *type;
}
TextEncoding Encoding(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return TextEncoding::UTF8;
    // StandardizePath serves here for its lower-casing, so "UTF-8" and "Unicode" match the
    // lower-case names below. The spellings "utf8" and "utf-16" are taken as well.
    const std::string name = LoadManagerUtils::StandardizePath(Check<std::string_view>(L, idx));
    if (name == "utf-8" || name == "utf8") return TextEncoding::UTF8;
    if (name == "unicode" || name == "utf-16") return TextEncoding::Unicode;
    if (name == "ascii") return TextEncoding::ASCII;
    luaL_argerror(L, idx, "\"utf-8\", \"unicode\" or \"ascii\" expected");
    // Not reached, since luaL_argerror does not return; it only gives the function a result on
    // every path.
    return TextEncoding::UTF8;
}

// The arguments above, in their places among the others (binding::CheckArgs).
using Text = std::string;
using OptText = binding::Via<&OptStr>;
using SourceArg = binding::Via<&Source>;
using BytesArg = binding::Via<&Bytes>;
using FlagArg = binding::Via<&Flag>;
using TypeArg = binding::Via<&Type>;
using EncodingArg = binding::Via<&Encoding>;
using Loader = Self<ILoadManager>;  // a loader argument: nil is refused like any other wrong value

// Engine objects read as nil once destroyed (an asset unloaded with its bundle).
void PushEngineObject(lua_State* L, const std::shared_ptr<engine::Object>& object) {
    // A null pointer becomes a plain nil rather than a box around nothing, so scripts can test the
    // result directly.
    if (!object) {
        lua_pushnil(L);
        return;
    }
    // The pointer and class come from the object itself, not from the static type engine::Object,
    // which every caller of this function passes alike. The box gets the shared pointer and also
    // the object's liveness, because a destroyed object can still be held by a script.
    auto [p, cls] = binding::detail::DynamicClass(object.get());
    binding::PushObjectBox(L, p, cls, object, {}, false, object->liveness());
}

// ---- LoadManagerUtils ----

int PathCharEquals(lua_State* L) {
    auto [a, b] = CheckArgs<std::string_view, std::string_view>(L);
    // The size counts bytes, so a letter that takes two bytes in UTF-8, such as "é", is refused
    // too. The check also keeps a[0] and b[0] inside their texts.
    if (a.size() != 1 || b.size() != 1) return luaL_error(L, "PathCharEquals takes two one-character texts");
    Push(L, LoadManagerUtils::PathCharEquals(a[0], b[0]));
    return 1;
}

// ---- ILoadManager ----

int FileExists(lua_State* L) {
    // The loader wrappers are written by hand because the source may be left off: SourceArg reads
    // it through Source, which fills in Auto. The order of the types in CheckArgs is the order of
    // the script's arguments, with the loader itself first.
    auto [self, path, source] = CheckArgs<Loader, Text, SourceArg>(L);
    Push(L, self->FileExists(path, source));
    return 1;
}
int GetFileSize(lua_State* L) {
    // An absent file and an empty one both give 0 here; a script that must tell them apart asks
    // FileExists.
    auto [self, path, source] = CheckArgs<Loader, Text, SourceArg>(L);
    Push(L, self->GetFileSize(path, source));
    return 1;
}
int LoadData(lua_State* L) {
    auto [self, path, source] = CheckArgs<Loader, Text, SourceArg>(L);
    // PushBytes turns an absent result into nil, so the script has to test it before using the
    // bytes.
    PushBytes(L, self->LoadData(path, source));
    return 1;
}
int LoadLuaByteBuffer(lua_State* L) {
    auto [self, path, source] = CheckArgs<Loader, Text, SourceArg>(L);
    // Only the data of the returned buffer goes to the script, as one Lua string.
    Push(L, self->LoadLuaByteBuffer(path, source).data);
    return 1;
}
int LoadText(lua_State* L) {
    // The encoding comes after the source, so a script that names an encoding must fill the
    // source's place, with nil for Auto.
    auto [self, path, source, encoding] = CheckArgs<Loader, Text, SourceArg, EncodingArg>(L);
    Push(L, self->LoadText(path, source, encoding));
    return 1;
}
int LoadAssetBundle(lua_State* L) {
    auto [self, path, source] = CheckArgs<Loader, Text, SourceArg>(L);
    // Pushed as an engine object, so that the script's value reads as nil after the bundle is
    // unloaded and destroyed.
    PushEngineObject(L, self->LoadAssetBundle(path, source));
    return 1;
}
int LoadAssetBundleAsync(lua_State* L) {
    auto [self, path, source] = CheckArgs<Loader, Text, SourceArg>(L);
    // The script gets the request at once, not the bundle; it polls isDone and then reads
    // assetBundle, which RequestBundle answers.
    Push(L, self->LoadAssetBundleAsync(path, source));
    return 1;
}
int GetFileInfo(lua_State* L) {
    auto [self, path, source] = CheckArgs<Loader, Text, SourceArg>(L);
    const auto info = self->GetFileInfo(path, source);
    if (info) {
        // The record is copied into an object of its own, so the script can keep or change it
        // without touching the loader's data.
        Push(L, std::make_shared<RealFileInfo>(*info));
    } else {
        lua_pushnil(L);
    }
    return 1;
}
int GetFullPath(lua_State* L) {
    // There is no self: the script calls this on the class with a dot, and the path is argument 1.
    auto [path, source] = CheckArgs<Text, SourceArg>(L);
    Push(L, LoadManager::GetFullPath(path, source));
    return 1;
}

// ---- bundle requests, bundles and assets ----

int RequestBundle(lua_State* L) {
    // Reading this property may finish the opening on the spot, so a script that wants to avoid
    // the wait polls isDone first.
    PushEngineObject(L, CheckSelf<engine::AssetBundleCreateRequest>(L)->assetBundle());
    return 1;
}
int BundleLoadAsset(lua_State* L) {
    // A type left off reads as Object and so matches an asset of any type; the name has no
    // default.
    auto [self, name, type] = CheckArgs<Self<engine::AssetBundle>, std::string_view, TypeArg>(L);
    PushEngineObject(L, self->LoadAsset(name, type));
    return 1;
}
int AssetTypeOf(lua_State* L) {
    // Gives the name rather than the enum value, in the spelling that Type accepts as an argument,
    // so a script can pass it back to LoadAsset.
    Push(L, engine::AssetTypeName(CheckSelf<engine::Asset>(L)->type()));
    return 1;
}

// ---- tasks ----

using Task = Self<LoadTask>;
int TaskResource(lua_State* L) {
    // The task's pointer is pushed as an engine object, so a resource destroyed with its bundle
    // reads as nil although the task still holds the pointer.
    PushEngineObject(L, CheckSelf<LoadTask>(L)->resource);
    return 1;
}
int SetTaskResource(lua_State* L) {
    auto [self, resource] = CheckArgs<Task, std::shared_ptr<engine::Object>>(L);
    // The task takes a share in the object's ownership; what it held before is let go by the
    // assignment.
    self->resource = std::move(resource);
    return 0;
}
int TaskResourceType(lua_State* L) {
    Push(L, std::string(engine::AssetTypeName(CheckSelf<LoadTask>(L)->resourceType)));
    return 1;
}
int SetTaskResourceType(lua_State* L) {
    auto [self, type] = CheckArgs<Task, TypeArg>(L);
    // The type arrives as a name and is stored as the enum value. Setting nil stores Object, which
    // stands for any asset.
    self->resourceType = type;
    return 0;
}
int TaskSource(lua_State* L) {
    // Comes out as the number that SetTaskSource and the loader calls take back.
    Push(L, CheckSelf<LoadTask>(L)->source);
    return 1;
}
int SetTaskSource(lua_State* L) {
    auto [self, source] = CheckArgs<Task, SourceArg>(L);
    // Setting nil stores Auto, by the same rule as a source left off in a call.
    self->source = source;
    return 0;
}
int TaskCurrent(lua_State* L) {
    PushEngineObject(L, CheckSelf<LoadTask>(L)->Current());
    return 1;
}
int TaskPathEquals(lua_State* L) {
    auto [self, path, source] = CheckArgs<Task, Text, SourceArg>(L);
    // The source argument is passed on, but it does not decide the result; two tasks for one path
    // from different sources both match.
    Push(L, self->PathEquals(path, source));
    return 1;
}
int TaskBundle(lua_State* L) {
    // CheckSelf asks for a BundleTask here, so an ordinary LoadTask is refused although it shares
    // the base class.
    PushEngineObject(L, CheckSelf<BundleTask>(L)->bundle());
    return 1;
}
int TaskDependencies(lua_State* L) {
    // The script receives a list made from the task's vector. To change the dependencies it must
    // assign the property or call SetDependencies; editing the list is not enough.
    Push(L, CheckSelf<BundleTask>(L)->dependencies);
    return 1;
}
// nil stands for no dependencies.
std::vector<std::shared_ptr<BundleTask>> CheckTasks(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return {};
    auto tasks = Check<std::vector<std::shared_ptr<BundleTask>>>(L, idx);
    // Each element is checked, so that no null task enters a dependency list, where later steps
    // expect a task to work on.
    for (const auto& task : tasks)
        if (!task) luaL_argerror(L, idx, "bundle tasks expected");
    return tasks;
}
int SetTaskDependencies(lua_State* L) {
    // Serves both as the setter of the dependencies property and as the method SetDependencies.
    // That works because the task is argument 1 and the list argument 2 in either case.
    auto [self, tasks] = CheckArgs<Self<BundleTask>, binding::Via<&CheckTasks>>(L);
    self->SetDependencies(std::move(tasks));
    return 0;
}
// A bundle or nil.
std::shared_ptr<engine::AssetBundle> CheckBundle(lua_State* L, int idx) {
    const auto object = Check<std::shared_ptr<engine::Object>>(L, idx);
    auto bundle = std::dynamic_pointer_cast<engine::AssetBundle>(object);
    // The cast alone gives null both for nil and for an object of another class. Only the second
    // case is an error: a TextAsset is refused, while nil passes as a null bundle.
    if (object && !bundle) luaL_argerror(L, idx, "an asset bundle or nil expected");
    return bundle;
}
int TaskSetDone(lua_State* L) {
    auto [self, bundle] = CheckArgs<Self<BundleTask>, binding::Via<&CheckBundle>>(L);
    // A nil bundle finishes the task too, leaving it done without a bundle. A script uses this for
    // a task it made without a request.
    self->SetDone(std::move(bundle));
    return 0;
}

// ---- BundleManager and AssetManager ----

int BMInit(lua_State* L) {
    auto [loader, path] = CheckArgs<Loader, Text>(L);
    // The loader is only borrowed for this call by reference; Loader has already refused nil, so
    // the dereference has an object behind it.
    BundleManager::Init(*loader, path);
    return 0;
}
int BMManifest(lua_State* L) {
    // Null before Init has found a manifest and again after ReleaseCaches, so a script can meet
    // nil here.
    PushEngineObject(L, BundleManager::manifest);
    return 1;
}
// A manifest or nil.
int BMSetManifest(lua_State* L) {
    // A static variable has no self, so the new value is argument 1, unlike the task setters
    // above, where it is argument 2.
    const auto object = Check<std::shared_ptr<engine::Object>>(L, 1);
    auto manifest = std::dynamic_pointer_cast<engine::AssetBundleManifest>(object);
    if (object && !manifest) luaL_argerror(L, 1, "a bundle manifest or nil expected");
    // Assigning nil clears the manifest, and bundle loads after that follow no dependencies.
    BundleManager::manifest = std::move(manifest);
    return 0;
}
int BMFindCache(lua_State* L) {
    auto [path, source] = CheckArgs<Text, SourceArg>(L);
    // Only looks the task up and takes no reference, so a script must not answer it with
    // UnloadAssetBundles.
    Push(L, BundleManager::FindCache(path, source));
    return 1;
}
int BMLoadTask(lua_State* L) {
    auto [loader, path, source] = CheckArgs<Loader, Text, SourceArg>(L);
    // Each call takes a reference, cached bundle or not. A script that loads a path twice has to
    // unload it twice before the bundle goes.
    Push(L, BundleManager::LoadTask(*loader, path, source));
    return 1;
}
int BMLoadAsync(lua_State* L) {
    auto [loader, path, source] = CheckArgs<Loader, Text, SourceArg>(L);
    // The reference is taken for this call as well, so it needs its own UnloadAssetBundles, like
    // one taken by LoadTask.
    Push(L, BundleManager::LoadAsync(*loader, path, source));
    return 1;
}
int BMUnload(lua_State* L) {
    auto [path, source] = CheckArgs<Text, SourceArg>(L);
    // Path and source have to name the same cached task as the load did; giving back the last
    // reference destroys the bundle's assets, and scripts that still hold them then read nil.
    BundleManager::UnloadAssetBundles(path, source);
    return 0;
}
int AMFindCache(lua_State* L) {
    auto [path, name, source] = CheckArgs<Text, OptText, SourceArg>(L);
    // Pushed as its base LoadTask, the class the scripts know; the cache's own task type is not
    // registered with them. The cast moves only the pointer's type and leaves a null result null.
    Push(L, std::static_pointer_cast<LoadTask>(AssetManager::FindCache(path, name, source)));
    return 1;
}
int AMLoad(lua_State* L) {
    auto [loader, path, name, type, source] = CheckArgs<Loader, Text, OptText, TypeArg, SourceArg>(L);
    // Takes a bundle reference on every call, even when the asset is cached: three loads of one
    // asset leave three references on its bundle.
    PushEngineObject(L, AssetManager::Load(*loader, path, name, type, source));
    return 1;
}
int AMLoadAsync(lua_State* L) {
    auto [loader, path, name, type, source] = CheckArgs<Loader, Text, OptText, TypeArg, SourceArg>(L);
    // Unlike Load, a second call for a cached asset takes no further reference, so the two forms
    // must not be counted alike when the bundle is given back.
    Push(L, AssetManager::LoadAsync(*loader, path, name, type, source));
    return 1;
}
int AMGetAssetBundle(lua_State* L) {
    auto [path, name, source] = CheckArgs<Text, OptText, SourceArg>(L);
    // Answers from the asset cache only, so nil means the asset has no cached task or its bundle
    // is gone; nothing is loaded.
    PushEngineObject(L, AssetManager::GetAssetBundle(path, name, source));
    return 1;
}
int AMUnloadAsset(lua_State* L) {
    auto [path, name, source] = CheckArgs<Text, OptText, SourceArg>(L);
    // Forgets the asset's task as well as giving back a reference, so the next load of the same
    // asset goes through its bundle again.
    AssetManager::UnloadAsset(path, name, source);
    return 0;
}

// ---- FileEntry and VirtualFileSystem ----

int Deserialize(lua_State* L) {
    auto [self, bytes] = CheckArgs<Self<FileEntry>, BytesArg>(L);
    // Works on the script's own record. Records taken from a container are copies, so filling one
    // of them does not change the container.
    Push(L, self->Deserialize(bytes));
    return 1;
}
int VFSGet(lua_State* L) {
    auto [self, path] = CheckArgs<Self<VirtualFileSystem>, Text>(L);
    const FileEntry* entry = self->Get(path);
    if (entry) {
        // Get returns a pointer into the container's own list. The script gets a copy, because the
        // list can be replaced through allNodes while the script still holds the entry.
        Push(L, std::make_shared<FileEntry>(*entry));
    } else {
        lua_pushnil(L);
    }
    return 1;
}
void PushEntries(lua_State* L, const std::vector<FileEntry>& entries) {
    // The table is created with room for all entries, so it does not grow while it is filled. No
    // entries give an empty table, not nil.
    lua_createtable(L, static_cast<int>(entries.size()), 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Push(L, std::make_shared<FileEntry>(entries[i]));
        // Lua lists start at 1, so entries[0] goes to index 1. The entry was just pushed, which
        // puts the table at -2, and rawseti pops the entry again, leaving the table on top as the
        // result.
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
}
int VFSGetAllFiles(lua_State* L) {
    // Only occupied slots are in this list; the allNodes property gives the free ones too.
    PushEntries(L, CheckSelf<VirtualFileSystem>(L)->GetAllFiles());
    return 1;
}
// The records in index order, free ones included (copies: the list itself stays the container's).
int VFSAllNodes(lua_State* L) {
    const auto& nodes = CheckSelf<VirtualFileSystem>(L)->allNodes;
    // The container keeps its records in a linked list, and PushEntries wants a vector, hence this
    // copy; PushEntries then copies each record once more into an object for the script.
    PushEntries(L, std::vector<FileEntry>(nodes.begin(), nodes.end()));
    return 1;
}
// Copies of the given records; nil stands for none.
std::list<FileEntry> CheckEntries(lua_State* L, int idx) {
    std::list<FileEntry> nodes;
    if (lua_isnoneornil(L, idx)) return nodes;
    for (const auto& entry : Check<std::vector<std::shared_ptr<FileEntry>>>(L, idx)) {
        if (!entry) luaL_argerror(L, idx, "file entries expected");
        // The record is copied, so a later change to the script's entry does not reach the
        // container. To change a record, a script reads allNodes, edits the entries and assigns
        // the list back.
        nodes.push_back(*entry);
    }
    return nodes;
}
// Replaces the records and rebuilds the lookup by path from them.
int VFSSetAllNodes(lua_State* L) {
    auto [vfs, nodes] = CheckArgs<Self<VirtualFileSystem>, binding::Via<&CheckEntries>>(L);
    // The lookup holds iterators into allNodes. It is emptied before the list is replaced, because
    // the iterators of the old records end with them.
    vfs->fileEntryDict.clear();
    vfs->allNodes = std::move(nodes);
    // The iterators are taken from the list now in its final place. Free records stay in the list
    // but not in the lookup. With two occupied records of one path the later one overwrites the
    // earlier, so Get finds the last.
    for (auto it = vfs->allNodes.begin(); it != vfs->allNodes.end(); ++it)
        if (it->state == FileEntryState::Occupied) vfs->fileEntryDict[it->filePath] = it;
    return 0;
}
// The chunk paths come back as the result (the list the caller would have filled).
int VFSSplitToChunks(lua_State* L) {
    auto [source, folder] = CheckArgs<Text, Text>(L);
    // The output folder is emptied before the chunks are written, so a script must not pass a
    // folder that holds other files.
    const auto paths = SplitVFSToChunks(source, folder);
    lua_createtable(L, static_cast<int>(paths.size()), 0);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        Push(L, paths[i]);
        // Index i + 1 keeps the order of the paths: the first part file is at 1 and the index file
        // is the last element.
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}
int VFSCombineFromChunks(lua_State* L) {
    // The stream is opened by the script with ContainerFileStream.New and stays open after the
    // call, so one stream can take chunk after chunk. The script has to call Close itself to learn
    // whether the data reached the disk.
    auto [stream, folder] = CheckArgs<Self<ContainerFileStream>, Text>(L);
    CombineFromChunks(*stream, folder);
    return 0;
}
// The patch package is a Lua string of the archive's bytes. The script's progress function runs on the
// main thread, when the job's events are handed over, never on the job's thread.
int VFSStartPatchJob(lua_State* L) {
    auto [package, vfsPath, fn] = CheckArgs<Text, Text, binding::LuaFunction>(L);
    // The archive's bytes are moved into the stream rather than copied once more. The stream is
    // shared because the job reads from it after this wrapper has returned.
    auto content = std::make_shared<std::istringstream>(std::move(package));
    std::function<void(float)> progress;
    // The function reference is copied into the callback, so the Lua function stays reachable
    // while the job may report. Without a function, progress stays empty and nothing is posted to
    // the main thread.
    if (fn) progress = OnMainThread([fn = fn](float value) { fn.Call(value); });
    // Returns as soon as the job is started, so the container is not yet patched when the script
    // gets the job.
    Push(L, StartPatchJob(ApplicationThreadManager(), std::move(content), vfsPath, std::move(progress)));
    return 1;
}
int VFSNothing(lua_State*) {
    // Returns no values. Registering it for the writing operations keeps a script that calls them
    // from stopping with an error about calling nil.
    return 0;
}

// ---- ResourceManager ----

using Resources = Self<ResourceManager>;
int RMLoadManager(lua_State* L) {
    // The manager's unique_ptr still owns the loader, so the loader ends with the manager even if
    // a script has kept the value it got here.
    Push(L, &CheckSelf<ResourceManager>(L)->loadManager());
    return 1;
}
int RMLoadAsset(lua_State* L) {
    auto [self, path, name, type, source] = CheckArgs<Resources, Text, OptText, TypeArg, SourceArg>(L);
    // Differs from AssetManager.Load in two ways: the manager supplies its own loader, and it
    // turns the path into a bundle name first. The bundle reference is taken in the same way.
    PushEngineObject(L, self->LoadAsset(path, name, type, source));
    return 1;
}
int RMLoadAssetAsync(lua_State* L) {
    auto [self, path, name, type, source] = CheckArgs<Resources, Text, OptText, TypeArg, SourceArg>(L);
    // The task can be one that an earlier call is already waiting on, because a cached task comes
    // back as it is.
    Push(L, self->LoadAssetAsync(path, name, type, source));
    return 1;
}
int RMLoadScene(lua_State* L) {
    auto [self, name, additive] = CheckArgs<Resources, Text, FlagArg>(L);
    // A flag left off is false, so the new scene replaces the current ones. The call returns
    // nothing, and the scene appears on a later frame.
    self->LoadScene(name, additive);
    return 0;
}
// Started on the resource manager at once; the result is the routine, to wait on or poll.
int RMLoadSceneAsync(lua_State* L) {
    auto [self, name, additive] = CheckArgs<Resources, Text, FlagArg>(L);
    // The routine runs on the manager, which its steps use after every wait. The coroutine handle
    // is moved into a shared object so that a script can keep it and wait on it.
    Push(L, std::make_shared<engine::Coroutine>(self->StartCoroutine(self->LoadSceneAsync(name, additive))));
    return 1;
}
int RMFileExists(lua_State* L) {
    auto [self, path, isAssetbundle] = CheckArgs<Resources, Text, FlagArg>(L);
    // There is no source argument here: the manager asks with Auto, so the data folder is looked
    // at before the package.
    Push(L, self->FileExists(path, isAssetbundle));
    return 1;
}
int RMLoadText(lua_State* L) {
    auto [self, path, source, encoding] = CheckArgs<Resources, Text, SourceArg, EncodingArg>(L);
    // Unlike the manager's other file queries this one takes a source, so the encoding is argument
    // 4, counted with the manager as argument 1.
    Push(L, self->LoadText(path, source, encoding));
    return 1;
}

// Members bound by Function, Method and Property use their C++ signatures. RegFunction and RegVar
// take the wrappers above, for members with optional arguments, byte arrays, engine objects or
// other special handling.
void RegisterLoadManagers(binding::Registrar& r) {
    r.BeginStaticClass("LoadManagerUtils");
    r.StaticProperty<&LoadManagerUtils::platformName>("platformName");
    // Binds the variable itself, not a copy of its value, so scripts see a later switch of the
    // mode, which decides the bundle names and whether Initialize loads a manifest.
    r.StaticProperty<&LoadManagerUtils::loadFromEditor>("loadFromEditor");
    r.StaticProperty<&LoadManagerUtils::rootPath>("rootPath");
    r.StaticProperty<&LoadManagerUtils::DATA>("DATA");
    r.StaticProperty<&LoadManagerUtils::dataPath>("dataPath");
    r.StaticProperty<&LoadManagerUtils::packagePath>("packagePath");
    r.StaticProperty<&LoadManagerUtils::configPath>("configPath");
    r.StaticProperty<&LoadManagerUtils::luaRootPath>("luaRootPath");
    r.Function<&LoadManagerUtils::StandardizePath>("StandardizePath");
    r.Function<&LoadManagerUtils::PathEquals>("PathEquals");
    r.RegFunction("PathCharEquals", PathCharEquals);
    r.Function<&LoadManagerUtils::RemoveBOM>("RemoveBOM");
    r.Function<&LoadManagerUtils::GetRealPath>("GetRealPath");
    r.EndClass();

    r.BeginStaticClass("LoadSource");
    // The constants are plain integers because Source reads an integer and casts it back to the
    // enum.
    r.RegConstant("Auto", static_cast<int>(LoadSource::Auto));
    r.RegConstant("Package", static_cast<int>(LoadSource::Package));
    r.RegConstant("Data", static_cast<int>(LoadSource::Data));
    r.EndClass();

    // Filled by GetFileInfo; a script that gets a record with a non-zero offset must read size
    // bytes from there, not the whole file at absolutePath.
    r.BeginClass<RealFileInfo>("RealFileInfo");
    r.Constructor<RealFileInfo>("New");
    r.Property<&RealFileInfo::absolutePath>("absolutePath");
    r.Property<&RealFileInfo::offset>("offset");
    r.Property<&RealFileInfo::size>("size");
    r.EndClass();

    // Has no constructor: scripts make one of the two classes below, or take the one from the
    // resource manager. Both name this class as their base, so the wrappers registered here serve
    // them too, and it stands before them.
    r.BeginClass<ILoadManager>("ILoadManager");
    r.Method<&ILoadManager::AppendFileSystem>("AppendFileSystem");
    r.RegFunction("FileExists", FileExists);
    r.RegFunction("GetFileSize", GetFileSize);
    r.RegFunction("LoadData", LoadData);
    r.RegFunction("LoadLuaByteBuffer", LoadLuaByteBuffer);
    r.RegFunction("LoadText", LoadText);
    r.RegFunction("LoadAssetBundle", LoadAssetBundle);
    r.RegFunction("LoadAssetBundleAsync", LoadAssetBundleAsync);
    r.RegFunction("GetFileInfo", GetFileInfo);
    r.EndClass();
    r.BeginClass<LoadManager, ILoadManager>("LoadManager");
    r.Constructor<LoadManager>("New");
    // A class function without self, registered beside the methods inherited from ILoadManager;
    // scripts call it with a dot, the methods with a colon.
    r.RegFunction("GetFullPath", GetFullPath);
    r.EndClass();
    r.BeginClass<VFSLoadManager, ILoadManager>("VFSLoadManager");
    r.Constructor<VFSLoadManager>("New");
    // Both take just a path, with the folder fixed by the function's name, so no source argument
    // has to be filled in and no wrapper is needed.
    r.Function<&VFSLoadManager::GetFullPackagePath>("GetFullPackagePath");
    r.Function<&VFSLoadManager::GetFullDataPath>("GetFullDataPath");
    r.EndClass();
}

void RegisterBundles(binding::Registrar& r) {
    r.BeginClass<engine::AssetBundleCreateRequest>("AssetBundleCreateRequest");
    r.Property<&engine::AssetBundleCreateRequest::isDone>("isDone");
    r.Property<&engine::AssetBundleCreateRequest::progress>("progress");
    // No setter is given, so scripts can read the bundle but not assign it. The getter is written
    // by hand because the bundle must be pushed as an engine object.
    r.RegVar("assetBundle", RequestBundle, nullptr);
    r.EndClass();
    // Has no members of its own; it is the common base that lets bundles and assets be passed
    // where a wrapper checks for an engine::Object, as CheckBundle and SetTaskResource do.
    r.BeginClass<engine::Object>("Object");
    r.EndClass();
    r.BeginClass<engine::AssetBundle, engine::Object>("AssetBundle");
    r.Property<&engine::AssetBundle::name>("name");
    r.Method<&engine::AssetBundle::GetAllAssetNames>("GetAllAssetNames");
    r.Method<&engine::AssetBundle::GetAllScenePaths>("GetAllScenePaths");
    r.RegFunction("LoadAsset", BundleLoadAsset);
    r.Method<&engine::AssetBundle::Unload>("Unload");
    r.EndClass();
    r.BeginClass<engine::Asset, engine::Object>("Asset");
    r.Property<&engine::Asset::name>("name");
    r.RegVar("type", AssetTypeOf, nullptr);
    r.EndClass();
    r.BeginClass<engine::TextAsset, engine::Asset>("TextAsset");
    // Both names read the same member: a Lua string stands for bytes and text alike, so no
    // decoding takes place for either.
    r.Property<&engine::TextAsset::bytes>("bytes");
    r.Property<&engine::TextAsset::bytes>("text");
    r.EndClass();
    r.BeginClass<engine::AssetBundleManifest, engine::Asset>("AssetBundleManifest");
    r.Method<&engine::AssetBundleManifest::GetAllAssetBundles>("GetAllAssetBundles");
    r.Method<&engine::AssetBundleManifest::GetDirectDependencies>("GetDirectDependencies");
    r.EndClass();

    r.BeginClass<LoadTask>("LoadTask");
    // Uses wrappers instead of a direct property, so that the object is pushed with its liveness
    // and a destroyed resource reads as nil.
    r.RegVar("resource", TaskResource, SetTaskResource);
    r.RegVar("resourceType", TaskResourceType, SetTaskResourceType);
    r.Property<&LoadTask::path>("path");
    r.RegVar("source", TaskSource, SetTaskSource);
    // Gives the same object as resource but has no setter; a script that wants to change it
    // assigns resource.
    r.RegVar("Current", TaskCurrent, nullptr);
    r.Method<&LoadTask::Reset>("Reset");
    r.Method<&LoadTask::MoveNext>("MoveNext");
    r.Property<&LoadTask::progress>("progress");
    r.Property<&LoadTask::error>("error");
    r.Property<&LoadTask::isDone>("isDone");
    r.Method<&LoadTask::Destroy>("Destroy");
    r.RegFunction("PathEquals", TaskPathEquals);
    r.EndClass();
    r.BeginClass<BundleTask, LoadTask>("BundleTask");
    r.Property<&BundleTask::referenceCount>("referenceCount");
    r.RegVar("bundle", TaskBundle, nullptr);
    // The request may be nil. The task is then finished by a later SetDone, and until that call a
    // routine waiting on it keeps waiting.
    r.Constructor<BundleTask, std::shared_ptr<engine::AssetBundleCreateRequest>>("New");
    r.Property<&BundleTask::m_IsDone>("m_IsDone");
    // The setter and the method SetDependencies share one wrapper, so both refuse a list with a
    // nil element.
    r.RegVar("dependencies", TaskDependencies, SetTaskDependencies);
    r.RegFunction("SetDone", TaskSetDone);
    r.RegFunction("SetDependencies", SetTaskDependencies);
    r.Method<&BundleTask::ForceDone>("ForceDone");
    r.Method<&BundleTask::ReleaseBundleAssets>("ReleaseBundleAssets");
    r.EndClass();

    r.BeginStaticClass("BundleManager");
    // Registered with its own pair of wrappers, because the value is a static member: the getter
    // takes no argument and the setter finds the value at index 1.
    r.RegStaticVar("manifest", BMManifest, BMSetManifest);
    r.RegFunction("Init", BMInit);
    r.RegFunction("FindCache", BMFindCache);
    r.RegFunction("LoadTask", BMLoadTask);
    r.RegFunction("LoadAsync", BMLoadAsync);
    r.RegFunction("UnloadAssetBundles", BMUnload);
    // Takes its flag as a plain C++ argument. It drops the bundles whatever their reference counts
    // are, so a script must not give back references it took before this call.
    r.Function<&BundleManager::UnloadAllAssetBundles>("UnloadAllAssetBundles");
    r.EndClass();
    r.BeginStaticClass("AssetManager");
    r.RegFunction("FindCache", AMFindCache);
    r.RegFunction("Load", AMLoad);
    r.RegFunction("LoadAsync", AMLoadAsync);
    r.RegFunction("GetAssetBundle", AMGetAssetBundle);
    r.RegFunction("UnloadAsset", AMUnloadAsset);
    r.EndClass();
}

void RegisterContainers(binding::Registrar& r) {
    r.BeginStaticClass("FileEntryState");
    // The names, including this spelling, are what scripts use, so changing one breaks the scripts
    // that read it.
    r.RegConstant("Unoccupy", static_cast<int>(FileEntryState::Unoccupy));
    r.RegConstant("Occupied", static_cast<int>(FileEntryState::Occupied));
    r.EndClass();
    r.BeginClass<FileEntry>("FileEntry");
    r.Constructor<FileEntry>("New");
    r.Property<&FileEntry::filePath>("filePath");
    r.Property<&FileEntry::offset>("offset");
    r.Property<&FileEntry::length>("length");
    r.Property<&FileEntry::fileEntryLength>("fileEntryLength");
    // Bound directly to the enum, while scripts compare it with the FileEntryState constants
    // above.
    r.Property<&FileEntry::state>("state");
    r.Method<&FileEntry::Serialize>("Serialize");
    r.RegFunction("Deserialize", Deserialize);
    r.EndClass();
    r.BeginClass<VirtualFileSystem>("VirtualFileSystem");
    r.Constructor<VirtualFileSystem>("New");
    // Given as a double, Lua's common number type, which holds a size of 1 MiB, 1048576, exactly.
    r.RegConstant("CHUNK_SIZE", static_cast<double>(VirtualFileSystem::CHUNK_SIZE));
    r.RegConstant("IDX", std::string(VirtualFileSystem::IDX));
    r.RegConstant("PART", std::string(VirtualFileSystem::PART));
    r.Method<&VirtualFileSystem::Load>("Load");
    r.RegFunction("Get", VFSGet);
    r.RegFunction("GetAllFiles", VFSGetAllFiles);
    // Reading gives copies and assigning replaces the whole list, so adding an entry to the table
    // that was read changes nothing in the container until it is assigned back.
    r.RegVar("allNodes", VFSAllNodes, VFSSetAllNodes);
    r.Property<&VirtualFileSystem::indexOffset>("indexOffset");
    r.Property<&VirtualFileSystem::fileSystemPath>("fileSystemPath");
    // These four names accept a call and its arguments and ignore both; a changed container is
    // produced by the patch and chunk functions further down.
    r.RegFunction("Save", VFSNothing);
    r.RegFunction("Create", VFSNothing);
    r.RegFunction("Replace", VFSNothing);
    r.RegFunction("Delete", VFSNothing);
    r.Method<&VirtualFileSystem::GetAllUnoccupiedEntries>("GetAllUnoccupiedEntries");
    // A free function bound as a method: the container on which the script calls it becomes the
    // first argument.
    r.Method<&Defragmentation>("Defragmentation");
    // This and the two functions after it take no container object. Scripts call them with a dot
    // and name the files by path or by an open stream.
    r.RegFunction("SplitVFSToChunks", VFSSplitToChunks);
    r.RegFunction("CombineFromChunks", VFSCombineFromChunks);
    r.RegFunction("StartPatchJob", VFSStartPatchJob);
    r.EndClass();
    // The open container file that CombineFromChunks writes into.
    r.BeginClass<ContainerFileStream>("ContainerFileStream");
    // Opening happens in the constructor, so New itself fails when the file cannot be opened, and
    // a stream that a script holds was opened.
    r.Constructor<ContainerFileStream, std::string>("New");
    r.Method<&ContainerFileStream::Close>("Close");
    r.EndClass();
}

}  // namespace

// Descriptions for the script API reference. A source is a LoadSource value (nil: Auto), an asset type a
// type's name (nil: any asset), an encoding "utf-8", "unicode" or "ascii" (nil: utf-8).
using Doc = binding::LuaApiMemberDoc;
// Members registered with a hand-written wrapper give their script signature here, since a
// lua_CFunction does not show its argument types; those bound from C++ have only a name and a
// text. Doc::Function marks calls without self and Doc::Method calls with it. A change to a
// wrapper's arguments has to be repeated in its signature.
const binding::LuaApiClassDoc kResourceDocs[] = {
    {"LoadManagerUtils",
     "Where game data lies and how its paths are spelled.",
     {
         {"platformName", "The platform's name, \"android\"."},
         {"loadFromEditor", "The editor-mode switch: bundle names keep no suffix and files are read loose."},
         {"rootPath", "The project's asset root, \"Assets/Vandrel\"."},
         {"DATA", "The name of the root bundle and of the data folders, \"data\"."},
         {"dataPath", "The persistent data folder followed by \"/data\"."},
         {"packagePath", "The packaged assets' folder followed by \"/data\"."},
         {"configPath", "The data folder's \"<Lua root>/model/luavo\"."},
         {"luaRootPath", "The Lua root: \"lua64\" in a 64-bit client, else \"lua\"."},
         {"StandardizePath", "The path in lower case with every \"\\\" turned into \"/\"."},
         {"PathEquals",
          "Whether two paths are equal without regard to case, \"\\\" equal to \"/\"; two nils are equal."},
         Doc::Function("PathCharEquals", "(a: string, b: string) -> boolean",
                       "Whether two one-character texts are equal as path characters."),
         {"RemoveBOM", "The bytes without a leading UTF-8 byte-order mark."},
         {"GetRealPath",
          "The bundle name of a path: lower case with the suffix \".orvex3d\" (without it in editor "
          "mode); \"data\" stays."},
     }},
    {"LoadSource",
     "Where a file is read from.",
     {
         {"Auto", "The data folder when the file is there, else the application package."},
         {"Package", "The application package."},
         {"Data", "Downloaded data in the persistent data folder."},
     }},
    {"RealFileInfo",
     "Where the bytes of one file lie on disk: a loose file, or a slot of a container file.",
     {
         {"New", "An empty record."},
         {"absolutePath", "The file that holds the bytes."},
         {"offset", "Where they start in it."},
         {"size", "How many there are."},
     }},
    {"ILoadManager",
     "The file-access interface every read of game data goes through.",
     {
         {"AppendFileSystem", "Makes the container file at the full path part of the Data source."},
         Doc::Method("FileExists", "(path: string, source: integer?) -> boolean", "Whether the file exists."),
         Doc::Method("GetFileSize", "(path: string, source: integer?) -> integer",
                     "The file's size in bytes; 0 when it is absent."),
         Doc::Method("LoadData", "(path: string, source: integer?) -> string?",
                     "The file's bytes; nil when it is absent or cannot be read."),
         Doc::Method("LoadLuaByteBuffer", "(path: string, source: integer?) -> string",
                     "The file's bytes; an error when it cannot be read."),
         Doc::Method(
             "LoadText", "(path: string, source: integer?, encoding: string?) -> string",
             "The file's text in UTF-8, decoded from the encoding without a byte-order mark; \"\" when it "
             "is absent."),
         Doc::Method("LoadAssetBundle", "(path: string, source: integer?) -> AssetBundle?",
                     "Opens the file as an asset bundle; nil when it is none."),
         Doc::Method("LoadAssetBundleAsync", "(path: string, source: integer?) -> AssetBundleCreateRequest",
                     "Opens the file as an asset bundle on a later step."),
         Doc::Method("GetFileInfo", "(path: string, source: integer?) -> RealFileInfo?",
                     "Where the file's bytes lie on disk; nil when it is absent."),
     }},
    {"LoadManager",
     "The plain-file load manager: loose files in the data folder and files of the application package.",
     {
         {"New", "A new plain-file load manager."},
         Doc::Function(
             "GetFullPath", "(path: string, source: integer?) -> string",
             "The data folder's or the package folder's path of the file; with Auto the path as given."),
     }},
    {"VFSLoadManager",
     "The load manager the client uses: the Data source is the merged index of the appended containers "
     "(the one appended last wins a path), the Package source the application package.",
     {
         {"New", "A load manager without containers."},
         {"GetFullPackagePath", "The package folder's path of the file."},
         {"GetFullDataPath", "The data folder's path of the file."},
     }},
    {"AssetBundleCreateRequest",
     "The opening of an asset bundle that finishes on a later step.",
     {
         {"isDone", "Whether the opening is over."},
         {"progress", "How far it is, 0 to 1."},
         Doc::Property("assetBundle", "AssetBundle?",
                       "The bundle, nil when it could not be opened; finishes the opening first if "
                       "needed."),
     }},
    {"Object", "An engine object that reads as nil once destroyed: asset bundles and assets.", {}},
    {"AssetBundle",
     "A bundle of assets and scenes.",
     {
         {"name", "Its name."},
         {"GetAllAssetNames", "The names of its assets, in bundle order; none once unloaded."},
         {"GetAllScenePaths", "The names of its scenes."},
         Doc::Method(
             "LoadAsset", "(name: string, type: string?) -> Asset?",
             "The first asset of the name (compared without regard to case) and type; nil when there is "
             "none. The same asset loaded twice is the same object."),
         {"Unload",
          "Drops the bundle's content; when the flag is true the assets loaded from it are destroyed too."},
     }},
    {"Asset",
     "An asset of a bundle; it reads as nil once its bundle is unloaded with its assets.",
     {
         {"name", "Its name."},
         Doc::Property("type", "string", "Its type's name (\"TextAsset\", \"Texture2D\", ...)."),
     }},
    {"TextAsset",
     "The bytes of a text file.",
     {
         {"bytes", "The bytes."},
         {"text", "The same bytes, as text."},
     }},
    {"AssetBundleManifest",
     "The root bundle's list of bundles and their dependencies.",
     {
         {"GetAllAssetBundles", "The names of every bundle."},
         {"GetDirectDependencies",
          "The bundles a bundle depends on directly, in order; none for one it does not list."},
     }},
    {"LoadTask",
     "What a bundle or asset load gives back: poll it, or wait on it from a routine (MoveNext is true "
     "while it runs).",
     {
         Doc::Property("resource", "Object?", "What the task loaded; nil while none."),
         Doc::Property("resourceType", "string", "The type of asset it loads (\"Object\": any)."),
         {"path", "The path it loads."},
         Doc::Property("source", "integer", "The source it loads from (a LoadSource value)."),
         Doc::Property("Current", "Object?", "The same as resource."),
         {"Reset", "Does nothing."},
         {"MoveNext", "Steps the task; true while it still runs."},
         {"progress", "How far it is, 0 to 1."},
         {"error", "Why it failed; \"\" when it did not."},
         {"isDone", "Whether it has ended."},
         {"Destroy", "Lets go of what it loaded."},
         Doc::Method("PathEquals", "(path: string, source: integer?) -> boolean",
                     "Whether its path equals the given one as paths compare; the source is not compared."),
     }},
    {"BundleTask",
     "The load task of one asset bundle, with the tasks of the bundles it depends on. The bundle cache "
     "counts references on it.",
     {
         {"referenceCount", "How many loads hold the bundle."},
         Doc::Property("bundle", "AssetBundle?", "The bundle it loaded, or nil."),
         {"New",
          "A task that finishes with the request (none: finished by SetDone); one reference, not done."},
         {"m_IsDone", "Whether it has finished."},
         Doc::Property("dependencies", "BundleTask[]",
                       "The tasks of its direct dependencies, in manifest order."),
         Doc::Method("SetDone", "(bundle: AssetBundle?)", "Finishes the task with the bundle."),
         Doc::Method("SetDependencies", "(tasks: BundleTask[]?)",
                     "Replaces the dependencies' tasks (nil: none)."),
         {"ForceDone", "Finishes the task now, its dependencies first."},
         {"ReleaseBundleAssets",
          "Unloads the bundle with every asset loaded from it and forgets the dependencies; the task is "
          "not done any more."},
     }},
    {"BundleManager",
     "The bundle cache: one counted task per bundle path, each holding a reference on the bundles it "
     "depends on as the root bundle's manifest names them.",
     {
         Doc::ClassValue("manifest", "AssetBundleManifest?", "The root bundle's manifest; nil without one."),
         Doc::Function(
             "Init", "(loadManager: ILoadManager, manifestName: string)",
             "Loads the root bundle and takes its manifest; without it loads follow no dependencies."),
         Doc::Function("FindCache", "(path: string, source: integer?) -> BundleTask?",
                       "The cached task of the bundle, or nil."),
         Doc::Function("LoadTask",
                       "(loadManager: ILoadManager, path: string, source: integer?) -> BundleTask",
                       "Loads the bundle now, its dependencies first, and takes one reference."),
         Doc::Function("LoadAsync",
                       "(loadManager: ILoadManager, path: string, source: integer?) -> BundleTask",
                       "Loads the bundle step by step and takes one reference."),
         Doc::Function(
             "UnloadAssetBundles", "(path: string, source: integer?)",
             "Gives back one reference; the last one unloads the bundle with its assets, then gives back "
             "its references on its dependencies."),
         {"UnloadAllAssetBundles",
          "Unloads every cached bundle (with its assets when the flag is true) and empties the cache."},
     }},
    {"AssetManager",
     "The asset cache: one task per bundle path and asset name, so the same asset is not asked for twice. "
     "Bundle paths follow GetRealPath.",
     {
         Doc::Function("FindCache", "(path: string, name: string?, source: integer?) -> LoadTask?",
                       "The cached task of the asset, or nil."),
         Doc::Function("Load",
                       "(loadManager: ILoadManager, path: string, name: string?, type: string?, source: "
                       "integer?) -> Asset?",
                       "Loads the asset now, taking one reference on its bundle on every call; nil when "
                       "the bundle or the asset is missing."),
         Doc::Function(
             "LoadAsync",
             "(loadManager: ILoadManager, path: string, name: string?, type: string?, source: integer?) "
             "-> LoadTask",
             "Loads the asset step by step; a cached task comes back as it is, a new one takes one bundle "
             "reference."),
         Doc::Function("GetAssetBundle", "(path: string, name: string?, source: integer?) -> AssetBundle?",
                       "The bundle the cached asset came from, or nil."),
         Doc::Function("UnloadAsset", "(path: string, name: string?, source: integer?)",
                       "Gives back the asset's reference on its bundle and forgets its task."),
     }},
    {"FileEntryState",
     "Whether a container's slot holds a file.",
     {
         {"Unoccupy", "Free."},
         {"Occupied", "In use."},
     }},
    {"FileEntry",
     "One record of a container's index: where a packed file's slot lies and whether it is in use.",
     {
         {"New", "An empty record."},
         {"filePath", "The packed file's path."},
         {"offset", "Where its slot starts in the container."},
         {"length", "The file's size in bytes."},
         {"fileEntryLength", "The slot's size in bytes."},
         {"state", "A FileEntryState value."},
         {"Serialize", "The record in the container's index format."},
         Doc::Method("Deserialize", "(bytes: string) -> boolean",
                     "Fills the record from the start of the bytes; false when they are too short."),
     }},
    {"VirtualFileSystem",
     "One container file (.vq5): packed game files in slots, then an index of the slots. Containers are "
     "built outside the client, so the writing operations do nothing.",
     {
         {"New", "An empty container."},
         {"CHUNK_SIZE", "The size of a chunk file, 1 MiB."},
         {"IDX", "The extension of the index chunk."},
         {"PART", "The extension of a data chunk."},
         {"Load",
          "Reads the index of the container file and adds its records; a missing file leaves it empty, "
          "damage ends the reading quietly."},
         Doc::Method("Get", "(path: string) -> FileEntry?",
                     "A copy of the occupied record with exactly the path (the later of two), or nil."),
         Doc::Method("GetAllFiles", "() -> FileEntry[]", "Copies of the occupied records, in index order."),
         Doc::Property(
             "allNodes", "FileEntry[]",
             "Copies of every record, free ones too, in index order; setting it replaces the records "
             "(nil: none) and rebuilds the lookup by path."),
         {"indexOffset", "Where the index starts in the file."},
         {"fileSystemPath", "The file it was loaded from."},
         Doc::Method("Save", "()", "Does nothing."),
         Doc::Method("Create", "()", "Does nothing."),
         Doc::Method("Replace", "()", "Does nothing."),
         Doc::Method("Delete", "()", "Does nothing."),
         {"GetAllUnoccupiedEntries", "0."},
         {"Defragmentation",
          "Packs the container file, dropping its free slots, and loads the packed file; a damaged "
          "container is left untouched."},
         Doc::Function(
             "SplitVFSToChunks", "(vfsFilePath: string, outputPath: string) -> string[]",
             "Writes the container's chunk files into the folder (emptied first) and gives their paths, "
             "the \".part\" files in order and the \".idx\" file last."),
         Doc::Function("CombineFromChunks", "(stream: ContainerFileStream, chunkPath: string)",
                       "Writes one chunk file into the open container at its place."),
         Doc::Function(
             "StartPatchJob",
             "(package: string, vfsPath: string, progress: function?) -> LuaFramework.ThreadJob",
             "Unpacks the patch package (the archive's bytes) on a job and writes each chunk file into "
             "the container as it comes out; progress(value) is called on the main thread."),
     }},
    {"ContainerFileStream",
     "A container file open for reading and writing (created when missing), which CombineFromChunks "
     "writes into.",
     {
         {"New", "Opens the file; an error when it cannot be opened."},
         {"Close", "Flushes to the disk and closes; an error when that fails."},
     }},
    {"LuaFramework.ResourceManager",
     "The manager through which the scripts reach game data: it owns the container load manager, loads "
     "the bundle manifest, assets and scenes from bundles, and answers plain file queries.",
     {
         Doc::Property("loadManager", "ILoadManager", "The container load manager."),
         {"currentSceneBundlePath", "The bundle path of the scene last loaded through it, or nil."},
         {"AppendVFS", "Makes the container file at the full path part of the Data source."},
         {"Initialize",
          "Empties the bundle cache (keeping loaded assets) and, outside editor mode, loads the manifest "
          "of the root bundle of the name."},
         Doc::Method("LoadAsset", "(path: string, name: string?, type: string?, source: integer?) -> Asset?",
                     "AssetManager.Load through its load manager, the path taken as a bundle name."),
         Doc::Method("LoadAssetAsync",
                     "(path: string, name: string?, type: string?, source: integer?) -> LoadTask",
                     "AssetManager.LoadAsync through its load manager, the path taken as a bundle name."),
         Doc::Method(
             "LoadScene", "(path: string, additive: boolean?)",
             "Loads the bundle \"<path>.orvex\" when it exists and the scene named by the path's last "
             "part, in place of the current scenes or beside them, then gives back the previous scene's "
             "bundle; the scene is there on a later frame."),
         Doc::Method("LoadSceneAsync", "(name: string, additive: boolean?) -> LuaFramework.Coroutine",
                     "The same step by step, on a routine started at once, for the bundle "
                     "\"scenes/assetbundle/<name>.orvex\" and the scene of the name."),
         Doc::Method("FileExists", "(path: string, isAssetbundle: boolean?) -> boolean",
                     "Whether the file exists (with the bundle suffix added when the flag is true)."),
         {"GetFileSize", "The file's size in bytes; 0 when it is absent."},
         {"LoadData", "The file's bytes, or nil."},
         Doc::Method("LoadText", "(path: string, source: integer?, encoding: string?) -> string",
                     "The file's text in UTF-8; \"\" when it is absent."),
     }},
};

void RegisterResourceWrappers(lua_State* L) {
    binding::Registrar r(L);
    // The table covers the classes of both modules below, which is why the manager's entry carries
    // its module name, "LuaFramework.ResourceManager", while the others are plain globals.
    r.Docs(kResourceDocs);
    r.BeginModule("");
    // The loaders come first, then bundles and tasks, then containers, all inside the one global
    // module that is closed before the next begins.
    RegisterLoadManagers(r);
    RegisterBundles(r);
    RegisterContainers(r);
    r.EndModule();

    r.BeginModule("LuaFramework");
    r.BeginClass<ResourceManager, core::Manager>("ResourceManager");
    // Read-only, because the manager creates its loader in the constructor and keeps it; scripts
    // add containers through AppendVFS instead of exchanging the loader.
    r.RegVar("loadManager", RMLoadManager, nullptr);
    r.Property<&ResourceManager::currentSceneBundlePath>("currentSceneBundlePath");
    r.Method<&ResourceManager::AppendVFS>("AppendVFS");
    r.Method<&ResourceManager::Initialize>("Initialize");
    r.RegFunction("LoadAsset", RMLoadAsset);
    r.RegFunction("LoadAssetAsync", RMLoadAssetAsync);
    r.RegFunction("LoadScene", RMLoadScene);
    r.RegFunction("LoadSceneAsync", RMLoadSceneAsync);
    r.RegFunction("FileExists", RMFileExists);
    // GetFileSize and LoadData take one path and no source, so they can be bound directly; the
    // manager asks with Auto for both. A script that needs another source calls the same function
    // on loadManager.
    r.Method<&ResourceManager::GetFileSize>("GetFileSize");
    r.Method<&ResourceManager::LoadData>("LoadData");
    r.RegFunction("LoadText", RMLoadText);
    r.EndClass();
    r.EndModule();
}

}  // namespace res
