// vandrel: the client. Builds the start scene (the object "GameManager" with Main, kept across scene
// loads, and the render scene of the package's demo bundle), runs frames until the application quits
// or the frame limit is reached, and prints every log message to standard output as it happens.
#include "frame/main.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/demo_scene.h"
#include "app/options.h"
#include "core/app_facade.h"
#include "core/u_log.h"
#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/graphics/gles/frame_translator.h"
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
#include "frame/game_manager.h"
#include "frame/proc_init.h"
#include "platform/platform_utils_sharp.h"

namespace {

void PrintLog(const std::string& message, const std::string& stackTrace, engine::LogType type) {
    std::printf("[%s] %s\n", engine::LogTypeName(type), message.c_str());
    if (!stackTrace.empty()) std::printf("%s\n", stackTrace.c_str());
    std::fflush(stdout);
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

// This frame's record in the replay's form, after the screen is cleared (a screen no camera draws
// into shows black).
engine::gles::ReplayFrame CurrentFrame(engine::gles::FrameTranslator& translator) {
    engine::gles::ReplayFrame frame = translator.Translate(engine::RenderPipeline::lastFrame(),
                                                           engine::Screen::width(), engine::Screen::height());
    frame.frame = engine::Time::frameCount();
    frame.commands.insert(
        frame.commands.begin(),
        {engine::gles::replay::SetTarget{engine::gles::TargetRef::Screen()}, engine::gles::replay::Clear{}});
    return frame;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    app::Options defaults;
    defaults.persistent = VANDREL_DEMO_DIR "/persistent";
    defaults.package = VANDREL_DEMO_DIR "/package";
    std::string error;
    auto options = app::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), defaults, error);
    if (!options) {
        std::fprintf(stderr, "vandrel: %s\n%s\n", error.c_str(), app::kUsage);
        return 2;
    }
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

    engine::Application::SetTargetFrameRate(options->fps);
    engine::Logger::AddCallback(PrintLog);
    frame::UseClientFolders(persistent, package);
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
    app::BuildDemoScene(package);
    engine::gles::FrameTranslator translator;
    if (presenter) engine::RenderHooks::AddRender([&] { presenter->Present(CurrentFrame(translator)); });
    player.Run(options->frames);
    return 0;
}
