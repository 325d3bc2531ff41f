// vtool's command table: each command file registers one entry at static initialisation.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tools {

struct Command {
    std::string usage;  // one line: "vfs pack <folder> <container> [options]"
    std::function<int(const std::vector<std::string>& args)> run;  // exit status
};

std::map<std::string, Command>& Commands();

struct RegisterCommand {
    RegisterCommand(const std::string& name, Command command) { Commands()[name] = std::move(command); }
};

}  // namespace tools
