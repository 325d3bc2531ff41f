// A running engine with the object "GameManager", application folders in a temporary folder, the
// binding layer's start script in the package, and a Lua manager attached through the facade.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "core/app_facade.h"
#include "core/trusted_digests.h"
#include "engine/game_object.h"
#include "engine/test/engine_fixture.h"
#include "frame/lua_manager.h"
#include "resources/test/test_folder.h"

namespace frame::testing {

inline std::string SourceFile(const std::string& relative) {
    const char* src = std::getenv("VANDREL_SOURCE_DIR");
    std::ifstream in(std::string(src ? src : ".") + "/" + relative, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class LuaHostTest : public enginetest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        core::Facade::ResetRegistry();
        folder = std::make_unique<res::testing::TestFolder>();
        folders = std::make_unique<res::testing::AppFolders>(*folder);
        folder->Write("package/assets/data/lua64/binding/vandrel_binding.lua",
                      SourceFile("examples/demo/package/assets/data/lua64/binding/vandrel_binding.lua"));
        engine::GameObject::Create("GameManager");
        core::AppFacade::Instance()->AddManager<LuaManager>(core::ManagerName::Lua);
        lua = core::AppFacade::Instance()->luaManager();
    }
    void TearDown() override {
        player.reset();
        folders.reset();
        folder.reset();
        core::Facade::ResetRegistry();
        core::TrustedDigests::Install(nullptr);
        EngineTest::TearDown();
    }
    // Writes a package script (path relative to the package's data folder, lower case).
    void PackageScript(const std::string& path, const std::string& text) {
        folder->Write("package/assets/data/" + path, text);
    }

    std::unique_ptr<res::testing::TestFolder> folder;
    std::unique_ptr<res::testing::AppFolders> folders;
    LuaManager* lua = nullptr;
};

}  // namespace frame::testing
