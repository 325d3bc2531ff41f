/*
 * Turns the command line into an Options value in two steps. ParseOptions walks the words in
 * order, overwriting the defaults it was handed as it meets each option, with ParseNumber vetting
 * the numeric ones; once the words are read, it checks the rules that span several options. The
 * first problem found ends the work with a message in error and nullopt.
 */
#include "app/options.h"

#include <charconv>

namespace app {
namespace {
// Accepts text only if the whole of it is one decimal number from min to max: "12x" stops at the x
// and fails, as do an empty text, a leading space or plus sign, and a value too large for long.
// out is written only on success.
bool ParseNumber(const std::string& text, long min, long max, long& out) {
    long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) return false;
    out = value;
    return true;
}
}  // namespace

std::optional<Options> ParseOptions(const std::vector<std::string>& args, Options options,
                                    std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name == "--help" || name == "-h") {
            // Parsing goes on after the flag, so a bad option later in the line is still an error.
            options.help = true;
            continue;
        }
        // The name is checked before its value, so an unknown last word is reported as unknown and
        // not as lacking a value. It also leaves --start-state as the sole name that can reach the
        // final else.
        if (name != "--persistent" && name != "--package" && name != "--frames" && name != "--fps" &&
            name != "--start-state" && name != "--render" && name != "--screenshot" &&
            name != "--screenshot-every") {
            error = "unknown option " + name;
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            error = name + " needs a value";
            return std::nullopt;
        }
        const std::string& value = args[++i];
        long number = 0;
        if (name == "--persistent" || name == "--package") {
            if (value.empty()) {
                error = name + " needs a folder";
                return std::nullopt;
            }
            (name == "--persistent" ? options.persistent : options.package) = value;
        } else if (name == "--frames") {
            if (!ParseNumber(value, 0, 1L << 40, number)) {
                error = "--frames needs a whole number, 0 or more, not '" + value + "'";
                return std::nullopt;
            }
            options.frames = number;
        } else if (name == "--fps") {
            if (!ParseNumber(value, 1, 1000, number)) {
                error = "--fps needs a whole number from 1 to 1000, not '" + value + "'";
                return std::nullopt;
            }
            options.fps = static_cast<int>(number);
        } else if (name == "--render") {
            if (value != "none" && value != "gles") {
                error = "unknown renderer " + value + " (none or gles)";
                return std::nullopt;
            }
            options.render = value;
        } else if (name == "--screenshot") {
            if (value.empty()) {
                error = name + " needs a folder";
                return std::nullopt;
            }
            options.screenshots = value;
        } else if (name == "--screenshot-every") {
            if (!ParseNumber(value, 1, 1L << 40, number)) {
                error = "bad screenshot interval " + value;
                return std::nullopt;
            }
            options.screenshotEvery = number;
        } else {
            if (value != "ProcInit") {
                error = "--start-state takes only ProcInit, not '" + value + "'";
                return std::nullopt;
            }
            options.startProcInit = true;
        }
    }
    // Checked after the loop so that --screenshot may stand before or after --render. Unlike the
    // folder check below, it applies with --help too.
    if (!options.screenshots.empty() && options.render != "gles") {
        error = "--screenshot needs --render gles";
        return std::nullopt;
    }
    if (!options.help && (options.package.empty() || options.persistent.empty())) {
        std::string missing;
        if (options.package.empty()) missing = "--package DIR (the application package, DIR/assets/data/...)";
        // The " and " goes in only when both folders are missing; otherwise the message names just
        // the one.
        if (options.persistent.empty())
            missing += (missing.empty() ? "" : " and ") +
                       std::string("--persistent DIR (the writable data folder, made when missing)");
        error = "no folder to run: give " + missing;
        return std::nullopt;
    }
    return options;
}

}  // namespace app
