// Application: the values of the running application (paths, platform, identity) and the quit request.
//
// Every value is settable so that the executable and the tests can point the client at their own
// folders and run the Android branches on a desktop.
#pragma once

#include <functional>
#include <string>

namespace engine {

// The language of the device's user interface.
enum class SystemLanguage {
    Arabic,
    Chinese,
    Dutch,
    English,
    French,
    German,
    Indonesian,
    Italian,
    Japanese,
    Korean,
    Polish,
    Portuguese,
    Russian,
    Spanish,
    Thai,
    Turkish,
    Vietnamese,
    Unknown
};

enum class RuntimePlatform { LinuxPlayer, Android, WindowsPlayer, OSXPlayer, IPhonePlayer, LinuxEditor };

const char* RuntimePlatformName(RuntimePlatform platform);

class Application {
  public:
    // The writable per-user folder (downloaded data, containers, preferences, the log file).
    static const std::string& persistentDataPath();
    static void SetPersistentDataPath(std::string path);
    // The folder of files shipped with the application; on the phone it lies inside the package.
    static const std::string& streamingAssetsPath();
    static void SetStreamingAssetsPath(std::string path);
    // The application package folder, laid out like the phone's package (<package>/assets/data/...).
    static const std::string& packagePath();
    static void SetPackagePath(std::string path);
    // The application's own data folder.
    static const std::string& dataPath();
    static void SetDataPath(std::string path);

    static RuntimePlatform platform();
    static void SetPlatform(RuntimePlatform platform);
    static bool isEditor();
    static void SetEditor(bool editor);
    // Size of a pointer in bytes: 8 in a 64-bit process.
    static int pointerSize();
    static void SetPointerSize(int bytes);

    // The package name ("com.company.game").
    static const std::string& identifier();
    static void SetIdentifier(std::string identifier);
    static const std::string& version();
    static void SetVersion(std::string version);

    // Frames per second the frame loop aims at; 0 or less runs frames back to back.
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    // Render only every n-th frame (1: every frame).
    static int renderFrameInterval();
    static void SetRenderFrameInterval(int interval);

    // The device's user-interface language; English unless set.
    static SystemLanguage systemLanguage();
    static void SetSystemLanguage(SystemLanguage language);

    // Hands the address to the platform's browser. A headless run has none: the address is only kept
    // (lastOpenedUrl) and passed to the opener that a host installed, if any.
    static void OpenURL(const std::string& url);
    static const std::string& lastOpenedUrl();
    static void SetUrlOpener(std::function<void(const std::string&)> opener);

    // Asks the frame loop to stop after the current frame; exitCode is the status the process is to
    // end with (a nonzero one is kept over a later plain Quit).
    static void Quit(int exitCode = 0);
    static bool isQuitRequested();
    static int exitCode();

    // Back to the defaults (tests).
    static void Reset();

  private:
    friend class Player;
    static void ClearQuit();
};

}  // namespace engine
