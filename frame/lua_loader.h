// LuaLoader: the script file reader every Lua source comes through.
//
// A name is looked for, in order: as a downloaded copy in the persistent data folder (unless the
// scripts set IsBattleTest), on the search list through the load manager, preferring a loose copy
// under the data folder's Lua root for the resolved path. Sources from the persistent data folder run
// only when the trusted digest list confirms their bytes; a refused source ends the read (no later
// source is tried). Names with a ".." segment or a NUL, and rooted names outside the data folder, are
// refused before any file is touched. After a read that gave nothing, Searched says where the reader
// looked, in order, or why it refused what it found.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "binding/lua_file_reader.h"
#include "binding/lua_state.h"
#include "resources/i_load_manager.h"
#include "resources/load_manager.h"

namespace frame {

class LuaLoader : public binding::LuaFileReader {
  public:
    // The reader installs itself as the binding layer's reader. currentState gives the Lua manager's
    // state (or null), for IsBattleTest.
    explicit LuaLoader(std::function<binding::LuaState*()> currentState = {});

    std::optional<std::string> ReadFile(const std::string& name) override;
    std::string Searched(const std::string& name) override;
    // The resolved path on the search list; "" for the empty name; std::nullopt when none exists.
    std::optional<std::string> FindFile(const std::string& name);
    void AddSearchPath(const std::string& pattern) override;
    void AddBundle(const std::string& /*bundleName*/) {}

    const std::vector<std::string>& searchPaths() const { return searchPaths_; }

    // The load manager the reader asks: the one set here, for tests.
    void SetLoadManager(res::ILoadManager* loadManager) { loadManager_ = loadManager; }
    // Otherwise the resource manager's load manager, or a plain-file LoadManager without one.
    res::ILoadManager& loadManager();

    const bool is64Platform;

  private:
    struct DownloadedPlace {
        std::string file;  // where the copy would lie
        std::string key;   // its key in the trusted digest list
    };
    // The place of a name's downloaded copy; none while there is no state or IsBattleTest is true.
    std::optional<DownloadedPlace> DownloadedCopy(const std::string& name);
    // The search list's candidates for a name that is not rooted, in list order.
    std::vector<std::string> Candidates(const std::string& name) const;
    std::optional<std::string> Confirmed(const std::string& name, const std::string& key,
                                         const std::string& where, std::string bytes);

    // Why the last read gave nothing although a source was found (or the name was refused).
    struct Refusal {
        std::string name;
        std::string why;
    };
    std::optional<Refusal> refusal_;
    std::function<binding::LuaState*()> currentState_;
    std::vector<std::string> searchPaths_;
    res::ILoadManager* loadManager_ = nullptr;
    res::LoadManager plainLoadManager_;
};

}  // namespace frame
