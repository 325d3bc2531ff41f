/*
 * Wraps a Lua state in a C++ object, replaces Lua's own module search with the installed reader,
 * and turns failed loads and collections into LuaError. The constructor stores the object's
 * address in the registry, which coroutines share, so a plain C function can get back to it
 * through From. Script text enters by DoString or DoFileResults, which compile a buffer and run it
 * through PCall, or by require, which reaches RequireLoader. Host-started runs drain life_ first.
 */
#include "binding/lua_state.h"

#include <algorithm>
#include <string>

#include "binding/object_array.h"
#include "engine/log.h"

namespace binding {
namespace {

// Only the address matters, as a key that no string or luaL_ref number can equal; the value is not
// read.
char kStateKey;  // registry: the owning LuaState as a light userdata

// Lua's print, writing one line to the engine log at the plain level.
int Print(lua_State* L) {
    int n = lua_gettop(L);
    std::string line;
    lua_getglobal(L, "tostring");
    // The tostring function stays at n + 1 for the whole loop: each pass calls a copy and pops the
    // result. print(1, nil) logs "1", a tab and "nil"; without arguments an empty line is logged.
    for (int i = 1; i <= n; ++i) {
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        size_t len = 0;
        const char* s = lua_tolstring(L, -1, &len);
        if (!s) return luaL_error(L, "'tostring' must return a string to 'print'");
        if (i > 1) line += '\t';
        line.append(s, len);
        lua_pop(L, 1);
    }
    engine::Debug::Log(line);
    return 0;
}

// The package loader that asks the installed file reader; a module name's dots become "/".
int RequireLoader(lua_State* L) {
    size_t len = 0;
    const char* raw = luaL_checklstring(L, 1, &len);
    std::string moduleName(raw, len);
    std::string name = moduleName;
    std::replace(name.begin(), name.end(), '.', '/');
    std::optional<std::string> bytes;
    std::string failure;
    LuaFileReader* reader = LuaFileReader::Current();
    if (reader) {
        try {
            bytes = reader->ReadFile(name);
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    if (!failure.empty())
        return luaL_error(L, "error reading module '%s': %s", moduleName.c_str(), failure.c_str());
    // An empty file still counts as found and loads as an empty chunk. With no source, the string
    // returned is not an error yet: require collects it and adds it to its own "module not found"
    // message.
    if (!bytes) {
        std::string searched = reader ? reader->Searched(name) : "";
        if (!searched.empty()) searched = ": " + searched;
        lua_pushfstring(L, "\n\tno source '%s' from the script reader%s", name.c_str(), searched.c_str());
        return 1;
    }
    // The "@" tells Lua that the chunk name is a file name, so messages start with it. Module
    // "a.b" is read as "a/b" but reported as "a.b".
    std::string chunkName = "@" + moduleName;
    if (luaL_loadbuffer(L, bytes->data(), bytes->size(), chunkName.c_str()) != 0) {
        std::string msg = ErrorMessageAt(L, -1);
        return luaL_error(L, "error loading module '%s':\n\t%s", moduleName.c_str(), msg.c_str());
    }
    return 1;
}

int CollectFull(lua_State* L) {
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}

int CollectStepProtected(lua_State* L) {
    bool* finished = static_cast<bool*>(lua_touserdata(L, 1));
    *finished = lua_gc(L, LUA_GCSTEP, 0) != 0;
    return 0;
}

// Expects the error value on top of the stack when status is not 0. The text is copied before the
// pop, after which Lua may free the string.
void ThrowIfFailed(lua_State* L, int status) {
    if (status == 0) return;
    std::string msg = status == LUA_ERRMEM ? "not enough memory" : ErrorMessageAt(L, -1);
    lua_pop(L, 1);
    throw LuaError(msg);
}

}  // namespace

LuaState::LuaState() {
    L_ = luaL_newstate();
    if (!L_) throw LuaError("cannot create a Lua state");
    life_ = std::make_shared<StateLife>(L_, std::this_thread::get_id());
    luaL_openlibs(L_);
    lua_pushlightuserdata(L_, &kStateKey);
    lua_pushlightuserdata(L_, this);
    lua_rawset(L_, LUA_REGISTRYINDEX);
    lua_pushcfunction(L_, Print);
    lua_setglobal(L_, "print");
    InstallModuleLoader();
    PushMessageHandler(L_);
    handlerRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);
    RegisterObjectArray(L_);
    lua_settop(L_, 0);
}

LuaState::~LuaState() {
    // Kill comes first because lua_close still runs finalizers, and those must find life_ already
    // ended.
    life_->Kill();
    lua_close(L_);
}

LuaState* LuaState::From(lua_State* L) {
    lua_pushlightuserdata(L, &kStateKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* s = static_cast<LuaState*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return s;
}

void LuaState::InstallModuleLoader() {
    lua_getglobal(L_, "package");
    // The default entries move to the reader; the Lua side keeps no search path of its own.
    lua_getfield(L_, -1, "path");
    std::string path = lua_isstring(L_, -1) ? lua_tostring(L_, -1) : "";
    lua_pop(L_, 1);
    if (LuaFileReader* reader = LuaFileReader::Current()) {
        std::size_t start = 0;
        // Splits at ";" and skips empty entries: "a;b" gives "a" (start 0, end 1), then "b" (start
        // 2, end 3), and start 4 ends the loop.
        while (start <= path.size()) {
            std::size_t end = path.find(';', start);
            if (end == std::string::npos) end = path.size();
            std::string entry = path.substr(start, end - start);
            if (!entry.empty()) reader->AddSearchPath(entry);
            start = end + 1;
        }
    }
    lua_pushstring(L_, "");
    lua_setfield(L_, -2, "path");
    lua_pushstring(L_, "");
    lua_setfield(L_, -2, "cpath");
    // Loaders: the preload table first, then the reader. The two loaders of native code are gone.
    lua_getfield(L_, -1, "loaders");
    // Keeps the first default loader, then builds a fresh two-entry table around it. Before the
    // final setfield the stack is package, old loaders, new loaders, hence index -3.
    lua_rawgeti(L_, -1, 1);
    lua_createtable(L_, 2, 0);
    lua_insert(L_, -2);
    lua_rawseti(L_, -2, 1);
    lua_pushcfunction(L_, RequireLoader);
    lua_rawseti(L_, -2, 2);
    lua_setfield(L_, -3, "loaders");
    lua_pop(L_, 2);
}

int LuaState::DoFileResults(const std::string& name) {
    life_->Drain();
    LuaFileReader* reader = LuaFileReader::Current();
    if (!reader) throw LuaError("no script reader installed to read " + name);
    std::optional<std::string> bytes = reader->ReadFile(name);
    if (!bytes) {
        const std::string searched = reader->Searched(name);
        throw LuaError("cannot open " + name + (searched.empty() ? "" : ": " + searched));
    }
    // Taken before the chunk is pushed, so the difference counts results only: from 2 to 5 means
    // three. No StackGuard here, as it would drop them.
    int top = lua_gettop(L_);
    std::string chunkName = "@" + name;
    ThrowIfFailed(L_, luaL_loadbuffer(L_, bytes->data(), bytes->size(), chunkName.c_str()));
    PCall(L_, 0, LUA_MULTRET);
    return lua_gettop(L_) - top;
}

void LuaState::DoFile(const std::string& name) {
    StackGuard guard(L_);
    DoFileResults(name);
}

void LuaState::DoString(std::string_view chunk, const std::string& chunkName) {
    life_->Drain();
    StackGuard guard(L_);
    ThrowIfFailed(L_, luaL_loadbuffer(L_, chunk.data(), chunk.size(), chunkName.c_str()));
    PCall(L_, 0, 0);
}

void LuaState::Collect() {
    // lua_cpcall turns an error raised by a finalizer into a status; unprotected, it would reach
    // Lua's panic function.
    ThrowIfFailed(L_, lua_cpcall(L_, CollectFull, nullptr));
}

bool LuaState::CollectStep() {
    bool finished = false;
    ThrowIfFailed(L_, lua_cpcall(L_, CollectStepProtected, &finished));
    return finished;
}

}  // namespace binding
