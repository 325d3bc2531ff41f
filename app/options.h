// The vandrel command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    std::string persistent;       // the persistent data folder
    std::string package;          // the application package folder
    long frames = -1;             // stop after this many frames; negative: run until the application quits
    int fps = 30;                 // frames per second to aim at
    bool startProcInit = false;   // enter the start-up game state directly
    bool help = false;            // --help or -h: print kHelp and exit 0
    std::string render = "none";  // "none": record only; "gles": replay each frame on OpenGL ES
    std::string screenshots;      // write rendered frames as PNGs into this folder (needs --render gles)
    long screenshotEvery = 1;     // every Nth frame
};

constexpr const char* kUsage =
    "usage: vandrel --package DIR --persistent DIR [--frames N] [--fps N] [--start-state ProcInit]\n"
    "               [--render none|gles] [--screenshot DIR] [--screenshot-every N]";

constexpr const char* kHelp = R"(
Runs the game client headless: builds the start scene, runs frames until Ctrl-C (or SIGTERM), until
the game quits, or until --frames N frames have run, and prints every log message to standard output.
  --package DIR      the application package, laid out as DIR/assets/data/...: bundles, plain files,
                     settings.json, and the signed digest list digests.json with digests.json.sig
                     (vtool game pack makes one; docs/game-package.md tells what goes in it)
  --persistent DIR   the writable data folder (created when missing): containers such as
                     android_0.vq5, downloaded data under data/, preferences, and the log file
                     OrvexLog.txt. One client at a time per folder (the lock file .vandrel.lock).
  --frames N         stop after N frames (0 or more); without it, run until stopped
  --fps N            frames per second to aim at, 1 to 1000 (default 30)
  --start-state ProcInit   enter the start-up game state directly
  --render none|gles record each frame only (none, the default), or also replay it on OpenGL ES 3
                     through EGL with no window (Mesa's software rasteriser serves); without a usable
                     EGL display the run stops with status 1, naming what is missing
  --screenshot DIR   with --render gles: write the screen of each rendered frame as
                     DIR/frame_<number>.png
  --screenshot-every N   only every Nth frame's (1 or more; default 1)
  -h, --help         print this help
Both folders must be given: make run gives the demo's, build/demo/package and build/demo/persistent.
settings.json is a JSON object of the build's settings; every key the client reads is checked at
start-up: digestPublicKey (required: 64 hex digits, an Ed25519 public key, which verifies
digests.json.sig), updateServerHost (a text), maxFrameLength (34 to 2147483643), maxInflatedLength
(0 to 2147483643), recvBufferSize (1 to 16777216, the most bytes one receive takes; default 65536),
unzipMaxEntries, unzipMaxTotalBytes, unzipMaxRatio, unzipRatioFromBytes and unzipFreeSpaceReserve
(whole numbers, 0 or more), attributionDevKey, storeAppId, facebookAppId and googleWebClientId
(texts) and attributionDebug (true or false).
digests.json is {"version": N, "files": {"<path>": "<sha256 hex>"}}; digests.json.sig its signature.
Failures before the first frame (a bad command line, a missing folder, bad settings, an untrusted
digest list, a missing loading module) are on standard output (or standard error) only: the log file
OrvexLog.txt is started afresh at the first frame. On a desktop the stand-ins of the phone's services
answer as a platform other than Android does, so the lines "Failed to Initialize the Facebook SDK" and
"RequestPermissionAsync encounted an error." are expected, not faults.
Exit status: 0 after a clean run, 1 when start-up cannot go on (the log names the file and the cause),
2 for a bad command line (an unknown option, a bad value, a folder not given).
)";

// The options, from defaults and the arguments after the program name; nullopt (with the reason in
// error, naming the option) for an unknown option, a missing value, a bad value, or a folder that
// neither the arguments nor the defaults give (unless --help is asked for).
std::optional<Options> ParseOptions(const std::vector<std::string>& args, Options defaults,
                                    std::string& error);

}  // namespace app
