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
    std::string render = "none";  // "none": record only; "gles": replay each frame on OpenGL ES
    std::string screenshots;      // write rendered frames as PNGs into this folder (needs --render gles)
    long screenshotEvery = 1;     // every Nth frame
};

constexpr const char* kUsage =
    "usage: vandrel [--persistent DIR] [--package DIR] [--frames N] [--fps N] [--start-state ProcInit]\n"
    "               [--render none|gles] [--screenshot DIR] [--screenshot-every N]";

// The options, from defaults and the arguments after the program name; nullopt (with the reason in
// error) for an unknown option, a missing value or a bad value.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, Options defaults,
                                    std::string& error);

}  // namespace app
