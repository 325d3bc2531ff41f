// A file reader over an in-memory map, for tests of the binding layer.
#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "binding/lua_file_reader.h"

namespace binding::testing {

// Building one installs it as the reader in use, so a fixture declares it ahead of its Lua state.
class FakeReader : public LuaFileReader {
  public:
    FakeReader() { Install(this); }
    std::optional<std::string> ReadFile(const std::string& name) override {
        // Logged before the lookup, so requests for missing names are recorded too.
        reads.push_back(name);
        auto it = files.find(name);
        if (it == files.end()) return std::nullopt;
        return it->second;
    }
    void AddSearchPath(const std::string& pattern) override {
        // A repeated pattern is dropped, which keeps the first position in the search order.
        if (std::find(paths.begin(), paths.end(), pattern) == paths.end()) paths.push_back(pattern);
    }
    std::map<std::string, std::string> files;
    std::vector<std::string> paths;
    std::vector<std::string> reads;
};

}  // namespace binding::testing
