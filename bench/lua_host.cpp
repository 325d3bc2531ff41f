// The Lua host's hot paths beside their baselines:
//   - a call of a global Lua function by dotted name through the host, beside the same lookups and a
//     raw lua_pcall;
//   - ReadFile of a 100 KB confirmed downloaded source, beside reading the file and hashing it with
//     SHA-256 directly.
// Compare the pairs as ratios.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "binding/lua_state.h"
#include "core/trusted_digests.h"
#include "engine/application.h"
#include "frame/lua_loader.h"
#include "resources/load_manager_utils.h"

namespace {

struct NullReader : binding::LuaFileReader {
    std::optional<std::string> ReadFile(const std::string&) override { return std::nullopt; }
    void AddSearchPath(const std::string&) override {}
};

const char* kScript = "EVTM = { dispatch = function(k, p) return k end }";

void HostCallByDottedName(benchmark::State& st) {
    NullReader reader;
    binding::LuaFileReader::Install(&reader);
    binding::LuaState s;
    s.DoString(kScript, "bench");
    for (auto _ : st) benchmark::DoNotOptimize(s.Call("EVTM.dispatch", 5, true));
}
BENCHMARK(HostCallByDottedName);

void RawGetfieldPcall(benchmark::State& st) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luaL_dostring(L, kScript);
    for (auto _ : st) {
        lua_getfield(L, LUA_GLOBALSINDEX, "EVTM");
        lua_getfield(L, -1, "dispatch");
        lua_pushnumber(L, 5);
        lua_pushboolean(L, 1);
        benchmark::DoNotOptimize(lua_pcall(L, 2, 0, 0));
        lua_settop(L, 0);
    }
    lua_close(L);
}
BENCHMARK(RawGetfieldPcall);

// A persistent data folder holding one 100 KB downloaded source, confirmed by the installed list.
struct Fixture {
    std::string root;
    std::string file;
    std::unique_ptr<binding::LuaState> state;
    std::unique_ptr<frame::LuaLoader> loader;
    Fixture() {
        std::string templ = (std::filesystem::temp_directory_path() / "vandrel-bench-XXXXXX").string();
        root = ::mkdtemp(templ.data());
        std::filesystem::create_directories(root + "/data/lua64/ui");
        file = root + "/data/lua64/ui/big.lua";
        std::string text(100 * 1024, 'x');
        std::ofstream(file, std::ios::binary) << text;
        engine::Application::SetPersistentDataPath(root);
        engine::Application::SetStreamingAssetsPath(root + "/assets");
        res::LoadManagerUtils::ClearCachedPaths();
        auto key = core::TrustedDigests::GenerateKeyPair();
        core::DigestList list;
        list.version = 1;
        list.files["lua64/ui/big.lua"] = core::TrustedDigests::Sha256Hex(text);
        auto digests = std::make_shared<core::TrustedDigests>(key.publicHex);
        std::string bytes = list.Serialize();
        digests->LoadPackageList(bytes, core::TrustedDigests::Sign(key.privatePem, bytes));
        core::TrustedDigests::Install(digests);
        state = std::make_unique<binding::LuaState>();
        binding::LuaState* s = state.get();
        loader = std::make_unique<frame::LuaLoader>([s] { return s; });
    }
    ~Fixture() {
        loader.reset();
        state.reset();
        std::filesystem::remove_all(root);
        core::TrustedDigests::Install(nullptr);
    }
};

void ReadFileConfirmed(benchmark::State& st) {
    Fixture f;
    for (auto _ : st) {
        auto bytes = f.loader->ReadFile("ui/big");
        if (!bytes) st.SkipWithError("not confirmed");
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(ReadFileConfirmed);

void ReadAndHashDirectly(benchmark::State& st) {
    Fixture f;
    for (auto _ : st) {
        int fd = ::open(f.file.c_str(), O_RDONLY);
        std::string bytes(100 * 1024, '\0');
        ssize_t n = ::read(fd, bytes.data(), bytes.size());
        ::close(fd);
        if (n != static_cast<ssize_t>(bytes.size())) st.SkipWithError("short read");
        benchmark::DoNotOptimize(core::TrustedDigests::Sha256Hex(bytes));
    }
}
BENCHMARK(ReadAndHashDirectly);

}  // namespace

BENCHMARK_MAIN();
