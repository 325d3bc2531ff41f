#include "frame/managers.h"

#include <map>
#include <string>

#include "core/event_manager.h"
#include "core/thread_manager.h"
#include "frame/game_manager.h"
#include "frame/hotfix_code_manager.h"
#include "frame/lua_manager.h"
#include "frame/sound_manager.h"
#include "net/network_manager.h"
#include "render/virtual_texture_manager.h"
#include "resources/resource_manager.h"

namespace frame {
namespace {

using Attach = void (*)(core::AppFacade&, const char* name);

template <class T>
void AttachAs(core::AppFacade& facade, const char* name) {
    facade.AddManager<T>(name);
}

// One line per manager class. A manager joins here once its class exists, e.g.
//   {ManagerName::Resource, &AttachAs<res::ResourceManager>},
const std::map<std::string, Attach>& Known() {
    static const std::map<std::string, Attach> known = {
        {core::ManagerName::Resource, &AttachAs<res::ResourceManager>},
        {core::ManagerName::Lua, &AttachAs<LuaManager>},
        {core::ManagerName::Network, &AttachAs<net::NetworkManager>},
        {core::ManagerName::HotfixCode, &AttachAs<HotfixCodeManager>},
        {core::ManagerName::Sound, &AttachAs<SoundManager>},

        {core::ManagerName::Game, &AttachAs<GameManager>},
        {core::ManagerName::Thread, &AttachAs<core::ThreadManager>},
        {core::ManagerName::Event, &AttachAs<core::EventManager>},
        {core::ManagerName::VirtualTextureManager, &AttachAs<render::VirtualTextureManager>},

    };
    return known;
}

}  // namespace

bool KnowsManager(const char* name) {
    return Known().count(name) > 0;
}

void AttachManagers(core::AppFacade& facade, std::initializer_list<const char*> order) {
    for (const char* name : order) {
        auto it = Known().find(name);
        if (it != Known().end()) it->second(facade, name);
    }
}

}  // namespace frame
