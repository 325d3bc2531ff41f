// vtool: content tools for the client (containers, bundles, digest lists, a test game server).
#include <charconv>
#include <cstdio>
#include <exception>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/json_text.h"
#include "tools/command.h"

namespace tools {
std::map<std::string, Command>& Commands() {
    static std::map<std::string, Command> commands;
    return commands;
}

std::int64_t ParseWhole(const std::string& option, const std::string& text, std::int64_t min,
                        std::int64_t max) {
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < min || value > max)
        throw UsageError(option + " needs a whole number from " + std::to_string(min) + " to " +
                         std::to_string(max) + ", not '" + text + "'");
    return value;
}

const std::string& OptionValue(const std::vector<std::string>& args, std::size_t& i) {
    if (i + 1 >= args.size()) throw UsageError(args[i] + " needs a value");
    return args[++i];
}

nlohmann::json ReadJsonFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string why;
    auto document = core::ParseJsonText(buffer.str(), &why);
    if (!document) throw std::runtime_error(path + ": " + why);
    return std::move(*document);
}
}  // namespace tools

namespace {

void ListCommands(std::FILE* out) {
    std::fprintf(out,
                 "usage: vtool <command> [args...]   (vtool <command> --help explains one)\ncommands:\n");
    for (const auto& [name, command] : tools::Commands()) std::fprintf(out, "  %s\n", command.usage.c_str());
}

bool IsHelp(const std::string& arg) {
    return arg == "--help" || arg == "-h";
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        ListCommands(stderr);
        return 2;
    }
    if (IsHelp(args[0])) {
        ListCommands(stdout);
        return 0;
    }
    auto it = tools::Commands().find(args[0]);
    if (it == tools::Commands().end()) {
        std::fprintf(stderr, "vtool: unknown command '%s'\n", args[0].c_str());
        ListCommands(stderr);
        return 2;
    }
    const tools::Command& command = it->second;
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    for (const std::string& arg : rest) {
        if (IsHelp(arg)) {
            std::printf("usage: vtool %s\n\n%s", command.usage.c_str(), command.help().c_str());
            return 0;
        }
    }
    try {
        return command.run(rest);
    } catch (const tools::UsageError& e) {
        std::fprintf(stderr, "vtool %s: %s\nusage: vtool %s\n", args[0].c_str(), e.what(),
                     command.usage.c_str());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vtool %s: %s\n", args[0].c_str(), e.what());
        return 1;
    }
}
