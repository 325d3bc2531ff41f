// ManagerName: the registry names of the managers.
#pragma once

namespace core {

struct ManagerName {
    static constexpr const char* Lua = "LuaManager";
    static constexpr const char* HotfixCode = "HotfixCode";
    static constexpr const char* Game = "GameManager";
    static constexpr const char* Sound = "SoundManager";
    static constexpr const char* Network = "NetworkManager";
    static constexpr const char* Resource = "ResourceManager";
    static constexpr const char* Thread = "ThreadManager";
    // Lower-case "m" as the scripts know it; nothing is registered under it.
    static constexpr const char* Version = "Versionmanager";
    static constexpr const char* Event = "EventManager";
    static constexpr const char* DownloadManager = "DownloadManager";
    static constexpr const char* VirtualTextureManager = "VirtualTextureManager";
};

}  // namespace core
