// The managers the client can attach by registry name, and the orders in which each start attaches them.
#pragma once

#include <initializer_list>

#include "core/app_facade.h"

namespace frame {

// Attaches, in the given order, every manager of the list that this build has (AddManager<T> under its
// registry name; names already present are left as they are). Throws like AddManager when there is no
// object named "GameManager".
void AttachManagers(core::AppFacade& facade, std::initializer_list<const char*> order);

// Whether a manager of that registry name exists in this build.
bool KnowsManager(const char* name);

}  // namespace frame
