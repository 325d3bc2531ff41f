/*
 * Gives scripts read-only access to a file's bytes through a memory mapping held in a userdata.
 * Open checks and maps the file, Size and Read work on the mapping while it is open, and Close
 * serves both as the script's method and as __gc. Failures to open come back as nil and a message,
 * whereas using a closed mapping raises a Lua error.
 */
#include "binding/lua_mmap.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

const char* const kMappingMeta = "binding.mmap";

struct Mapping {
    void* data = nullptr;
    size_t size = 0;
    // Kept apart from data because an empty file is open with a null pointer.
    bool open = false;

    // May run twice, first from the script and then from the collector: clearing data keeps the
    // second call from unmapping again.
    void Close() {
        if (data) munmap(data, size);
        data = nullptr;
        open = false;
    }
};

Mapping* CheckMapping(lua_State* L) {
    return static_cast<Mapping*>(luaL_checkudata(L, 1, kMappingMeta));
}

int Open(lua_State* L) {
    size_t len = 0;
    const char* path = luaL_checklstring(L, 1, &len);
    // The system call would stop at the first NUL and open another name: "a\0b" has length 3 but
    // strlen 1.
    if (std::strlen(path) != len) {
        lua_pushnil(L);
        lua_pushstring(L, "path contains a NUL byte");
        return 2;
    }
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        int err = fd < 0 ? errno : (S_ISREG(st.st_mode) ? errno : EISDIR);
        if (fd >= 0) ::close(fd);
        lua_pushnil(L);
        lua_pushfstring(L, "%s: %s", path, std::strerror(err));
        return 2;
    }
    void* data = nullptr;
    size_t size = static_cast<size_t>(st.st_size);
    // mmap rejects a length of zero, so an empty file skips it and keeps data null.
    if (size > 0) {
        data = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (data == MAP_FAILED) {
            // Saved first, since close may overwrite errno.
            int err = errno;
            ::close(fd);
            lua_pushnil(L);
            lua_pushfstring(L, "%s: %s", path, std::strerror(err));
            return 2;
        }
    }
    ::close(fd);  // the mapping stays valid without the descriptor
    auto* m = static_cast<Mapping*>(lua_newuserdata(L, sizeof(Mapping)));
    *m = Mapping{data, size, true};
    luaL_getmetatable(L, kMappingMeta);
    lua_setmetatable(L, -2);
    return 1;
}

int Size(lua_State* L) {
    Mapping* m = CheckMapping(L);
    if (!m->open) return luaL_error(L, "mapping is closed");
    lua_pushnumber(L, static_cast<lua_Number>(m->size));
    return 1;
}

int Read(lua_State* L) {
    Mapping* m = CheckMapping(L);
    lua_Number offset = luaL_checknumber(L, 2);
    lua_Number count = luaL_checknumber(L, 3);
    if (!m->open) return luaL_error(L, "mapping is closed");
    // Written as a negation so that NaN is refused too. An offset equal to the size is allowed and
    // reads an empty string.
    if (!(offset >= 0) || offset > static_cast<lua_Number>(m->size))
        return luaL_argerror(L, 2, "offset out of range");
    if (!(count >= 0)) return luaL_argerror(L, 3, "negative count");
    size_t off = static_cast<size_t>(offset);
    size_t left = m->size - off;
    // Clamps to what is left: size 10, offset 8 and count 5 give 2 bytes. Comparing as lua_Number
    // first means a huge or infinite count is never cast to size_t.
    size_t n = count >= static_cast<lua_Number>(left) ? left : static_cast<size_t>(count);
    lua_pushlstring(L, n ? static_cast<const char*>(m->data) + off : "", n);
    return 1;
}

int Close(lua_State* L) {
    CheckMapping(L)->Close();
    return 0;
}

}  // namespace

extern "C" int luaopen_mmap(lua_State* L) {
    // True only the first time in a state; opening the module again reuses the filled metatable.
    if (luaL_newmetatable(L, kMappingMeta)) {
        static const luaL_Reg methods[] = {
            {"size", Size}, {"read", Read}, {"close", Close}, {nullptr, nullptr}};
        lua_newtable(L);
        luaL_register(L, nullptr, methods);
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, Close);
        lua_setfield(L, -2, "__gc");
    }
    lua_pop(L, 1);
    static const luaL_Reg functions[] = {{"open", Open}, {nullptr, nullptr}};
    luaL_register(L, "mmap", functions);
    return 1;
}
