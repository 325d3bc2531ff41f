// The binding layer's file reader: where every Lua source the state loads comes from.
//
// The host installs one reader (the newest installed wins); creating a state hands it the native
// library's default module-path entries, `require` and the run-a-file operation ask it for bytes.
#pragma once

#include <optional>
#include <string>

namespace binding {

class LuaFileReader {
  public:
    virtual ~LuaFileReader();

    // The source's bytes, or std::nullopt when there is none (or it was refused).
    virtual std::optional<std::string> ReadFile(const std::string& name) = 0;
    // Appends a search entry (a pattern with "?" for the name) unless it is already in the list.
    virtual void AddSearchPath(const std::string& pattern) = 0;
    // For the message after ReadFile gave no source for name: the places searched, in order, or why
    // the source found was refused; "" when the reader cannot say.
    virtual std::string Searched(const std::string& /*name*/) { return {}; }

    // The installed reader (null when none). Installing replaces the one before; a reader that is
    // destroyed while installed uninstalls itself.
    static LuaFileReader* Current();
    static void Install(LuaFileReader* reader);
};

// Turns a search path into a search entry: "\" becomes "/", a "/" is added when missing, then "?.lua".
std::string MakeSearchEntry(std::string path);

}  // namespace binding
