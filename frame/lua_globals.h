// LuaGlobals: what the game manager and the start-up state need of the Lua host, implemented by the
// Lua manager registered as "LuaManager".
#pragma once

#include <string>

namespace frame {

class LuaGlobals {
  public:
    virtual ~LuaGlobals() = default;
    // Whether the Lua manager holds a Lua state.
    virtual bool HasLuaState() const = 0;
    // Calls the Lua global function of that name; a missing function is skipped silently; a Lua error
    // comes back as an exception of this call.
    virtual void CallGlobal(const std::string& function) = 0;
    virtual void CallGlobal(const std::string& function, bool argument) = 0;
    virtual void CallGlobal(const std::string& function, const std::string& argument) = 0;
};

// The registered Lua manager when it holds a Lua state; null otherwise.
LuaGlobals* LuaWithState();

}  // namespace frame
