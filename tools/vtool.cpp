// vtool: content tools for the client (containers, bundles, digest lists, a test game server).
#include <cstdio>
#include <exception>

#include "tools/command.h"

namespace tools {
std::map<std::string, Command>& Commands() {
    static std::map<std::string, Command> commands;
    return commands;
}
}  // namespace tools

static int Usage() {
    std::fprintf(stderr, "usage: vtool <command> [args...]\ncommands:\n");
    for (const auto& [name, command] : tools::Commands())
        std::fprintf(stderr, "  %s\n", command.usage.c_str());
    return 2;
}

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    auto it = tools::Commands().find(argv[1]);
    if (it == tools::Commands().end()) {
        std::fprintf(stderr, "vtool: unknown command '%s'\n", argv[1]);
        return Usage();
    }
    try {
        return it->second.run(std::vector<std::string>(argv + 2, argv + argc));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vtool %s: %s\n", argv[1], e.what());
        return 1;
    }
}
