// The Lua host's hot paths beside their baselines:
//   - a call of a global Lua function by dotted name through the host, beside the same lookups and a
//     raw lua_pcall;
//   - ReadFile of a 100 KB confirmed downloaded source, beside reading the file and hashing it with
//     SHA-256 directly;
//   - a wrapper generated from a member pointer beside the hand-written wrapper it replaces, called
//     straight on a prepared stack (numbers; a text and an optional trailing number); the *Ratio
//     benchmarks time both in alternating batches and report the ratio beside its aim (1.05).
// Compare the pairs as ratios.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "bench/ratio.h"
#include "binding/lua_registrar.h"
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

struct Meter {
    std::int32_t total = 0;
    std::int32_t Add(std::int32_t a, std::int32_t b) { return total += a + b; }
    std::size_t Describe(const std::string& unit, std::optional<std::int32_t> digits) const {
        return unit.size() + static_cast<std::size_t>(digits.value_or(0));
    }
};

int AddByHand(lua_State* L) {
    Meter* self = binding::Check<Meter*>(L, 1);
    const auto a = binding::Check<std::int32_t>(L, 2);
    const auto b = binding::Check<std::int32_t>(L, 3);
    binding::Push(L, self->Add(a, b));
    return 1;
}
int DescribeByHand(lua_State* L) {
    Meter* self = binding::Check<Meter*>(L, 1);
    const auto unit = binding::Check<std::string>(L, 2);
    binding::Push(L, self->Describe(unit, binding::Check<std::optional<std::int32_t>>(L, 3)));
    return 1;
}

// A state with Meter registered and a stack holding a Meter and the arguments, as the trampoline
// would hand it to a wrapper.
class WrapperStack {
  public:
    template <class PushArgs>
    explicit WrapperStack(PushArgs pushArgs) {
        binding::LuaFileReader::Install(&reader_);
        L_ = state_.L();
        {
            binding::Registrar r(L_);
            r.BeginModule("Bench");
            r.BeginClass<Meter>("Meter");
            r.EndClass();
            r.EndModule();
        }
        binding::PushObject(L_, &meter_);
        pushArgs(L_);
        top_ = lua_gettop(L_);
    }
    void Call(lua_CFunction wrapper) {
        benchmark::DoNotOptimize(wrapper(L_));
        lua_settop(L_, top_);
    }
    ~WrapperStack() { benchmark::DoNotOptimize(meter_.total); }

  private:
    NullReader reader_;
    binding::LuaState state_;
    lua_State* L_ = nullptr;
    int top_ = 0;
    Meter meter_;
};

void PushNumbers(lua_State* L) {
    lua_pushnumber(L, 1);
    lua_pushnumber(L, 2);
}
void PushTextAndNumber(lua_State* L) {
    lua_pushstring(L, "centimetres");
    lua_pushnumber(L, 2);
}

template <class PushArgs>
void CallWrapper(benchmark::State& st, lua_CFunction wrapper, PushArgs pushArgs) {
    WrapperStack stack(pushArgs);
    for (auto _ : st) stack.Call(wrapper);
}

// Both wrappers on the same stack, in alternating batches: the generated one measured, the
// hand-written one its baseline.
template <class PushArgs>
void CompareWrappers(benchmark::State& st, lua_CFunction generated, lua_CFunction handWritten,
                     PushArgs pushArgs) {
    constexpr int kBatch = 1000;
    WrapperStack stack(pushArgs);
    bench::RunRatio(
        st, 1.05, kBatch,
        [&] {
            for (int i = 0; i < kBatch; ++i) stack.Call(generated);
        },
        [&] {
            for (int i = 0; i < kBatch; ++i) stack.Call(handWritten);
        },
        "the hand-written wrapper on the same stack");
}

constexpr lua_CFunction kGeneratedAdd = &binding::detail::MethodWrap<&Meter::Add, binding::detail::Default>;
constexpr lua_CFunction kGeneratedDescribe =
    &binding::detail::MethodWrap<&Meter::Describe, binding::detail::Default>;

void HandWrittenMethod(benchmark::State& st) {
    CallWrapper(st, &AddByHand, PushNumbers);
}
BENCHMARK(HandWrittenMethod);
void GeneratedMethod(benchmark::State& st) {
    CallWrapper(st, kGeneratedAdd, PushNumbers);
}
BENCHMARK(GeneratedMethod);
void GeneratedMethodRatio(benchmark::State& st) {
    CompareWrappers(st, kGeneratedAdd, &AddByHand, PushNumbers);
}
BENCHMARK(GeneratedMethodRatio);

void HandWrittenMethodOptional(benchmark::State& st) {
    CallWrapper(st, &DescribeByHand, PushTextAndNumber);
}
BENCHMARK(HandWrittenMethodOptional);
void GeneratedMethodOptional(benchmark::State& st) {
    CallWrapper(st, kGeneratedDescribe, PushTextAndNumber);
}
BENCHMARK(GeneratedMethodOptional);
void GeneratedMethodOptionalRatio(benchmark::State& st) {
    CompareWrappers(st, kGeneratedDescribe, &DescribeByHand, PushTextAndNumber);
}
BENCHMARK(GeneratedMethodOptionalRatio);

}  // namespace

BENCHMARK_MAIN();
