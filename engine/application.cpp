/*
 * Keeps the application's settings in one process-wide record behind static getters and setters,
 * with the quit request beside it. The record has no lock; only the quit flag and exit code are
 * atomic. The string getters return references into the record, so a later setter or Reset changes
 * what a held reference reads, and a caller that needs the old value must copy it.
 */
#include "engine/application.h"

#include <algorithm>
#include <atomic>

namespace engine {
namespace {
struct Values {
    std::string persistent = ".", streaming = ".", package = ".", data = ".";
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    bool editor = false;
    int pointerSize = static_cast<int>(sizeof(void*));
    std::string identifier = "com.vandrel.client", version = "1.0";
    int targetFrameRate = -1;
    int renderInterval = 1;
    SystemLanguage language = SystemLanguage::English;
    std::string lastOpenedUrl;
    std::function<void(const std::string&)> urlOpener;
};
// Built on the first call, so code that runs during static initialization can already use the
// settings.
Values& V() {
    static Values v;
    return v;
}
// Quit may be asked for from any thread (a signal handler's thread, a job).
std::atomic<bool> quitRequested{false};
// Kept out of Values because an atomic cannot be assigned as part of a struct, which Reset does
// with the whole record.
std::atomic<int> quitExitCode{0};
}  // namespace

const char* RuntimePlatformName(RuntimePlatform platform) {
    switch (platform) {
        case RuntimePlatform::LinuxPlayer:
            return "LinuxPlayer";
        case RuntimePlatform::Android:
            return "Android";
        case RuntimePlatform::WindowsPlayer:
            return "WindowsPlayer";
        case RuntimePlatform::OSXPlayer:
            return "OSXPlayer";
        case RuntimePlatform::IPhonePlayer:
            return "IPhonePlayer";
        case RuntimePlatform::LinuxEditor:
            return "LinuxEditor";
    }
    // Reached only by a value outside the enum, such as a cast integer.
    return "LinuxPlayer";
}

const std::string& Application::persistentDataPath() {
    return V().persistent;
}
void Application::SetPersistentDataPath(std::string path) {
    V().persistent = std::move(path);
}
const std::string& Application::streamingAssetsPath() {
    return V().streaming;
}
void Application::SetStreamingAssetsPath(std::string path) {
    V().streaming = std::move(path);
}
const std::string& Application::packagePath() {
    return V().package;
}
void Application::SetPackagePath(std::string path) {
    V().package = std::move(path);
}
const std::string& Application::dataPath() {
    return V().data;
}
void Application::SetDataPath(std::string path) {
    V().data = std::move(path);
}

RuntimePlatform Application::platform() {
    return V().platform;
}
void Application::SetPlatform(RuntimePlatform platform) {
    V().platform = platform;
}
bool Application::isEditor() {
    return V().editor;
}
void Application::SetEditor(bool editor) {
    V().editor = editor;
}
int Application::pointerSize() {
    return V().pointerSize;
}
void Application::SetPointerSize(int bytes) {
    V().pointerSize = bytes;
}

const std::string& Application::identifier() {
    return V().identifier;
}
void Application::SetIdentifier(std::string identifier) {
    V().identifier = std::move(identifier);
}
const std::string& Application::version() {
    return V().version;
}
void Application::SetVersion(std::string version) {
    V().version = std::move(version);
}

int Application::targetFrameRate() {
    return V().targetFrameRate;
}
void Application::SetTargetFrameRate(int fps) {
    V().targetFrameRate = fps;
}
int Application::renderFrameInterval() {
    return V().renderInterval;
}
void Application::SetRenderFrameInterval(int interval) {
    // Zero and negative intervals become 1, so the stored value can be used as a divisor.
    V().renderInterval = std::max(1, interval);
}

SystemLanguage Application::systemLanguage() {
    return V().language;
}
void Application::SetSystemLanguage(SystemLanguage language) {
    V().language = language;
}

void Application::OpenURL(const std::string& url) {
    // Stored before the opener runs, so the opener already sees this address in lastOpenedUrl.
    V().lastOpenedUrl = url;
    if (V().urlOpener) V().urlOpener(url);
}
const std::string& Application::lastOpenedUrl() {
    return V().lastOpenedUrl;
}
void Application::SetUrlOpener(std::function<void(const std::string&)> opener) {
    V().urlOpener = std::move(opener);
}

void Application::Quit(int exitCode) {
    // Quit(3) followed by Quit() still ends with 3, while Quit(3) followed by Quit(5) ends with 5.
    // The code is stored before the flag, so a thread that sees the request also sees its code.
    if (exitCode != 0) quitExitCode = exitCode;
    quitRequested = true;
}
int Application::exitCode() {
    return quitExitCode;
}
bool Application::isQuitRequested() {
    return quitRequested;
}
void Application::ClearQuit() {
    quitRequested = false;
    quitExitCode = 0;
}

void Application::Reset() {
    // Puts back every default and also drops an installed URL opener.
    V() = Values{};
    quitRequested = false;
    quitExitCode = 0;
}

}  // namespace engine
