// Start-up of the demo, in process, from the start scene to the call of the scripts' "Main" (both
// hot-update modules loaded from their bundles and checked, the Lua state created and started,
// "Main.lua" run), beside creating a bare LuaJIT state and opening the same native modules.
// Compare the two as a ratio. Then the processor time of one idle frame of the demo once its scripts
// run (every thread of the process counted: the Lua host's collection thread works each frame). Needs
// the demo laid out by the `demo` target.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "binding/native_modules.h"
#include "core/app_facade.h"
#include "core/facade.h"
#include "core/u_log.h"
#include "engine/clock.h"
#include "engine/game_object.h"
#include "engine/gui.h"
#include "engine/log.h"
#include "engine/player.h"
#include "frame/client_folders.h"
#include "frame/component_registry.h"
#include "frame/main.h"

namespace {

namespace fs = std::filesystem;

void Prepare(const fs::path& persistent) {
    std::string package = VANDREL_DEMO_DIR "/package";
    fs::remove_all(persistent);
    fs::create_directories(persistent);
    fs::copy(VANDREL_DEMO_DIR "/persistent", persistent, fs::copy_options::recursive);
    // A demo that the client would refuse measures nothing.
    if (!frame::UseClientFolders(persistent.string(), package))
        throw std::runtime_error("the demo package " + package + " is not usable (see the log)");
    frame::RegisterSceneComponentTypes();
}

// Logs are watched for the line the demo's "Main" writes; the facade starts empty.
void ResetClient(bool* mainRan) {
    core::Facade::ResetRegistry();
    core::AppFacade::Destroy();
    engine::Logger::Reset();
    if (!mainRan) return;
    *mainRan = false;
    engine::Logger::AddCallback([mainRan](const std::string& m, const std::string&, engine::LogType) {
        if (m.rfind("Main: the demo's scripts are running", 0) == 0) *mainRan = true;
    });
}

// The start scene's object as the client makes it, stepped until the scripts' "Main" ran (at most 100
// frames); false when it did not.
bool StartDemo(engine::Player& player, const bool& mainRan, bool withLog) {
    auto* gameManager = engine::GameObject::Create("GameManager");
    engine::DontDestroyOnLoad(gameManager);
    gameManager->AddComponent<frame::Main>();
    if (withLog) gameManager->AddComponent<core::ULog>();
    for (int frame = 0; frame < 100 && !mainRan; ++frame) player.Step();
    return mainRan;
}

void DemoStartUpToMain(benchmark::State& st) {
    fs::path persistent = fs::temp_directory_path() / "vandrel_bench_startup";
    Prepare(persistent);
    bool mainRan = false;
    for (auto _ : st) {
        ResetClient(&mainRan);
        engine::Player player(std::make_shared<engine::ManualClock>());
        if (!StartDemo(player, mainRan, false)) {
            st.SkipWithError("the demo did not reach Main (is the demo laid out?)");
            break;
        }
    }
    ResetClient(nullptr);
    fs::remove_all(persistent);
}
// Each run loads both modules anew, and modules stay loaded for the process: keep the count small.
BENCHMARK(DemoStartUpToMain)->Iterations(20)->Unit(benchmark::kMillisecond);

// One frame of the demo after "Main", with nothing happening: the frame loop, the Lua host's per-frame
// work and collection hand-off, the managers' updates and the on-screen log: with the GUI shown
// (argument 1), or not shown, as the client runs with nothing to show it (0).
void DemoIdleFrame(benchmark::State& st) {
    fs::path persistent = fs::temp_directory_path() / "vandrel_bench_idle";
    Prepare(persistent);
    bool mainRan = false;
    ResetClient(&mainRan);
    engine::GuiPass::SetShown(st.range(0) != 0);
    {
        engine::Player player(std::make_shared<engine::ManualClock>());
        if (!StartDemo(player, mainRan, true)) st.SkipWithError("the demo did not reach Main (is the demo laid out?)");
        for (int frame = 0; frame < 60; ++frame) player.Step();  // past the first frames' work
        for (auto _ : st) player.Step();
    }
    engine::GuiPass::Reset();
    ResetClient(nullptr);
    fs::remove_all(persistent);
}
BENCHMARK(DemoIdleFrame)->Arg(1)->Arg(0)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

void BareStateWithNativeModules(benchmark::State& st) {
    for (auto _ : st) {
        lua_State* L = luaL_newstate();
        luaL_openlibs(L);
        binding::OpenNativeModules(L);
        lua_close(L);
    }
}
BENCHMARK(BareStateWithNativeModules)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
