// vandrel: the client. Builds the start scene (the object "GameManager" with Main, kept across scene
// loads; the game's own scenes come from its bundles), runs frames until the application quits,
// Ctrl-C or SIGTERM, or the frame limit is reached, and prints every log message to standard output as
// it happens. A start-up that cannot go on ends with status 1, a bad command line with status 2. Once
// the player runs, every way out ends the run through frame::EndRun (the managers, then the resource
// caches), while the GL backend is still there.
#include "frame/main.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/folder_lock.h"
#include "app/gles_frames.h"
#include "app/options.h"
#include "core/app_facade.h"
#include "core/u_log.h"
#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/graphics/gles/gles_presenter.h"
#include "engine/graphics/render_pipeline.h"
#include "engine/gui.h"
#include "engine/log.h"
#include "engine/player.h"
#include "engine/render_hooks.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "frame/client_folders.h"
#include "frame/component_registry.h"
#include "frame/end_run.h"
#include "frame/game_manager.h"
#include "frame/hotfix_code_manager.h"
#include "frame/proc_init.h"
#include "platform/platform_utils_sharp.h"

namespace {

// Cleared when standard output goes away (a closed pipe): the log file goes on, standard output stops.
std::atomic<bool> stdoutOpen{true};

void PrintLog(const std::string& message, const std::string& stackTrace, engine::LogType type) {
    if (!stdoutOpen) return;
    std::printf("[%s] %s\n", engine::LogTypeName(type), message.c_str());
    if (!stackTrace.empty()) std::printf("%s\n", stackTrace.c_str());
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) stdoutOpen = false;
}

// The start-up component of a run with --start-state ProcInit: its start-up ends by entering the
// start-up game state itself, in place of the loading module's update flow, so the state is entered
// once. Everything before that step is Main's.
class MainEnteringProcInit : public frame::Main {
  protected:
    void StartUp() override {
        core::AppFacade::isShuttingDown = false;
        if (auto* game = core::AppFacade::Instance()->gameManager())
            game->ChangeState(std::make_shared<frame::ProcInit>());
        else
            engine::Debug::LogError("--start-state ProcInit: no game manager is registered");
    }
};

extern "C" void OnSignal(int) {
    engine::Application::Quit();
}

// The loading module loaded and its Main ran during the start scene's creation; without it the client
// has nothing to run. The module manager has logged the cause when it did not load.
bool LoadingModuleReady() {
    const std::string path = frame::Main::kLoadingModule;
    auto* hotfix = core::AppFacade::Instance()->hotfixCodeManager();
    auto module = hotfix ? hotfix->GetAssmblyByName(path) : nullptr;
    if (!module) {
        engine::Debug::LogError("start-up cannot go on: the loading module " + path + " did not load");
        return false;
    }
    if (!module->FindOperation("Loading", "Main")) {
        engine::Debug::LogError("start-up cannot go on: the loading module " + path + " has no Loading.Main");
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::string error;
    auto options = app::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), app::Options{}, error);
    if (!options) {
        std::fprintf(stderr, "vandrel: %s\n%s\n", error.c_str(), app::kUsage);
        return 2;
    }
    if (options->help) {
        std::printf("%s\n%s", app::kUsage, app::kHelp);
        return 0;
    }
    // A reader that goes away (vandrel | head -1) must not end the run.
    std::signal(SIGPIPE, SIG_IGN);
    std::error_code ec;
    if (!fs::is_directory(options->package, ec)) {
        std::fprintf(stderr, "vandrel: the package folder %s does not exist\n", options->package.c_str());
        return 1;
    }
    fs::create_directories(options->persistent, ec);
    if (!fs::is_directory(options->persistent, ec)) {
        std::fprintf(stderr, "vandrel: cannot use %s as the persistent data folder\n",
                     options->persistent.c_str());
        return 1;
    }

    std::string persistent = fs::absolute(options->persistent).lexically_normal().string();
    std::string package = fs::absolute(options->package).lexically_normal().string();
    std::unique_ptr<engine::gles::GlesPresenter> presenter;
    if (options->render == "gles") {
        try {
            presenter = std::make_unique<engine::gles::GlesPresenter>(
                engine::gles::GlesPresenter::Options{options->screenshots, options->screenshotEvery});
        } catch (const engine::gles::GlesError& e) {
            std::fprintf(stderr, "vandrel: --render gles: %s\n", e.what());
            return 1;
        }
    }

    app::FolderLock lock;
    if (!lock.Acquire(persistent, error)) {
        std::fprintf(stderr, "vandrel: %s\n", error.c_str());
        return 1;
    }
    engine::Application::SetTargetFrameRate(options->fps);
    engine::Logger::AddCallback(PrintLog);
    if (!frame::UseClientFolders(persistent, package)) {
        engine::Debug::LogError("start-up cannot go on: the package " + package +
                                " is not usable (see above)");
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    frame::RegisterSceneComponentTypes();
    // Nothing shows the immediate-mode GUI in this client (no backend draws it), so the on-screen log
    // and the other GUI callbacks draw nothing.
    engine::GuiPass::SetShown(false);
    engine::Player player;
    auto* gameManager = engine::GameObject::Create("GameManager");
    engine::DontDestroyOnLoad(gameManager);
    if (options->startProcInit)
        gameManager->AddComponent<MainEnteringProcInit>();
    else
        gameManager->AddComponent<frame::Main>();
    gameManager->AddComponent<platform::PlatformUtilsSharp>();
    gameManager->AddComponent<core::ULog>();
    if (!LoadingModuleReady()) {
        frame::EndRun(player);
        return 1;
    }
    std::optional<app::GlesFrames> glesFrames;
    if (presenter) glesFrames.emplace(*presenter);
    player.Run(options->frames);
    frame::EndRun(player);
    return engine::Application::exitCode();
}
