// The Lua steps of the start-up game states' begin: create the state and register the wrappers, then
// start it and run the scripts' start file and start function.
#pragma once

#include <string>

namespace frame {

// LuaManager.InitStart, then the wrappers and the delegate bridges.
void LuaStartCreate();
// LuaManager.InitStart1, BundleID, "Main.lua", then the Lua global startFunction, which must be a
// function (std::runtime_error otherwise).
void LuaStartRun(const std::string& startFunction);

}  // namespace frame
