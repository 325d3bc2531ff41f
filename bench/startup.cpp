// Start-up of the demo, in process, from the start scene to the call of the scripts' "Main" (both
// hot-update modules loaded from their bundles and checked, the Lua state created and started,
// "Main.lua" run), beside creating a bare LuaJIT state and opening the same native modules.
// Compare the two as a ratio. Then the processor time of one idle frame of the demo once its scripts
// run (every thread of the process counted: the Lua host's collection thread works each frame). Needs
// the demo laid out by the `demo` target.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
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
    frame::UseClientFolders(persistent.string(), package);
    frame::RegisterSceneComponentTypes();
}

void DemoStartUpToMain(benchmark::State& st) {
    fs::path persistent = fs::temp_directory_path() / "vandrel_bench_startup";
    Prepare(persistent);
    for (auto _ : st) {
        bool mainRan = false;
        engine::Logger::Reset();
        engine::Logger::AddCallback([&mainRan](const std::string& m, const std::string&, engine::LogType) {
            if (m.rfind("Main: the demo's scripts are running", 0) == 0) mainRan = true;
        });
        core::Facade::ResetRegistry();
        core::AppFacade::Destroy();
        {
            engine::Player player(std::make_shared<engine::ManualClock>());
            auto* gameManager = engine::GameObject::Create("GameManager");
            engine::DontDestroyOnLoad(gameManager);
            gameManager->AddComponent<frame::Main>();
            for (int frame = 0; frame < 100 && !mainRan; ++frame) player.Step();
        }
        if (!mainRan) {
            st.SkipWithError("the demo did not reach Main (is the demo laid out?)");
            break;
        }
    }
    core::Facade::ResetRegistry();
    core::AppFacade::Destroy();
    engine::Logger::Reset();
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
    engine::Logger::Reset();
    engine::Logger::AddCallback([&mainRan](const std::string& m, const std::string&, engine::LogType) {
        if (m.rfind("Main: the demo's scripts are running", 0) == 0) mainRan = true;
    });
    core::Facade::ResetRegistry();
    core::AppFacade::Destroy();
    {
        auto clock = std::make_shared<engine::ManualClock>();
        engine::Player player(clock);
        auto* gameManager = engine::GameObject::Create("GameManager");
        engine::DontDestroyOnLoad(gameManager);
        gameManager->AddComponent<frame::Main>();
        gameManager->AddComponent<core::ULog>();
        engine::GuiPass::SetShown(st.range(0) != 0);
        for (int frame = 0; frame < 100 && !mainRan; ++frame) player.Step();
        if (!mainRan) st.SkipWithError("the demo did not reach Main (is the demo laid out?)");
        for (int frame = 0; frame < 60; ++frame) player.Step();  // past the first frames' work
        for (auto _ : st) player.Step();
    }
    engine::GuiPass::Reset();
    core::Facade::ResetRegistry();
    core::AppFacade::Destroy();
    engine::Logger::Reset();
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
