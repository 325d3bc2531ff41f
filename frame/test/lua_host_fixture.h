// A running engine with the object "GameManager", application folders in a temporary folder and a Lua
// manager attached through the facade.
#pragma once

#include <memory>

#include "core/app_facade.h"
#include "core/trusted_digests.h"
#include "engine/game_object.h"
#include "engine/test/engine_fixture.h"
#include "frame/lua_manager.h"
#include "resources/test/test_folder.h"

namespace frame::testing {

class LuaHostTest : public enginetest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        core::Facade::ResetRegistry();
        folder = std::make_unique<res::testing::TestFolder>();
        folders = std::make_unique<res::testing::AppFolders>(*folder);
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
