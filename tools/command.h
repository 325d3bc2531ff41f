// vtool's command table: each command file registers one entry at static initialisation.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace tools {

// A command's help: a fixed text, or one made when it is asked for (from what the client has registered
// by then).
struct HelpText {
    HelpText() = default;
    HelpText(std::string text) : make([text = std::move(text)] { return text; }) {}
    HelpText(const char* text) : HelpText(std::string(text)) {}
    template <class F>
    requires std::is_invocable_r_v<std::string, F> HelpText(F f) : make(std::move(f)) {}
    std::string operator()() const { return make ? make() : std::string(); }
    std::function<std::string()> make;
};

struct Command {
    std::string usage;  // one line: "vfs pack <folder> <container> [options]"
    // What `vtool <command> --help` prints after the usage line: every option and the formats of the
    // files the command reads.
    HelpText help;
    std::function<int(const std::vector<std::string>& args)> run;  // exit status
};

std::map<std::string, Command>& Commands();

struct RegisterCommand {
    RegisterCommand(const std::string& name, Command command) { Commands()[name] = std::move(command); }
};

// A command line that does not fit the command's usage: vtool prints the reason and the usage and
// exits with status 2. Any other exception is a failure of the work itself (status 1).
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The whole number text for option, from min to max; anything else ("1x", "abc", "", out of range)
// is a usage error naming the option.
std::int64_t ParseWhole(const std::string& option, const std::string& text, std::int64_t min,
                        std::int64_t max);

// The value after args[i] for the option args[i]; moves i onto it. A usage error when there is none.
const std::string& OptionValue(const std::vector<std::string>& args, std::size_t& i);

// The JSON document of a file; a file that cannot be read, or that is not JSON, fails with a message
// naming the file and, for bad JSON, the line and column where reading stopped.
nlohmann::json ReadJsonFile(const std::string& path);

}  // namespace tools
