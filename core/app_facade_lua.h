// Registers the script wrappers of the manager registry and configuration records (in LuaFramework):
// Base, Manager, Facade, AppFacade, AppConst and VersionInfo.
#pragma once

#include <lua.hpp>

namespace engine {
class Object;
}

namespace core {

void RegisterAppFacadeWrappers(lua_State* L);

// Pushes a registered object as the most derived class the scripts know for it (nil for null).
void PushManagerObject(lua_State* L, engine::Object* object);

}  // namespace core
