// The sprite atlas at start-up: attached by its registry name, and its frame begin (completions
// included) runs before the Lua host opens its collection window.
#include <gtest/gtest.h>

#include "engine/graphics/sprite.h"
#include "frame/main.h"
#include "frame/managers.h"
#include "frame/test/lua_host_fixture.h"
#include "render/virtual_texture_manager.h"

namespace frame {
namespace {

using AtlasStartUpThreaded = testing::LuaHostTest;

TEST_F(AtlasStartUpThreaded, TheAtlasIsAttachedByNameAndReportsBeforeTheCollectionWindowOpens) {
    EXPECT_TRUE(KnowsManager(core::ManagerName::VirtualTextureManager));
    auto& facade = *core::AppFacade::Instance();
    AttachManagers(facade, ManagerOrder::kMain);
    auto* atlas = facade.GetManager<render::VirtualTextureManager>(core::ManagerName::VirtualTextureManager);
    ASSERT_NE(atlas, nullptr);

    // The Lua host hooks the frame begin when its state starts, after start-up attached the atlas.
    lua->InitStart();
    lua->InitStart1();
    auto texture = std::make_shared<engine::Texture2D>(4, 4);
    auto source = engine::Sprite::Create(texture, engine::Rect(0, 0, 4, 4), {0.5f, 0.5f});
    std::vector<std::uint64_t> stepsSeen;
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(render::VirtualTextureManager::Insert(source,
                                                        [&] { stepsSeen.push_back(lua->collectionSteps()); }),
                  nullptr);
        Frame();
    }
    // Each completion saw only the steps of earlier frames: this frame's had not been released yet.
    EXPECT_EQ(stepsSeen, (std::vector<std::uint64_t>{0, 1, 2}));
    EXPECT_EQ(lua->collectionSteps(), 3u);

    // Removing the manager ends the atlas: its frame begin is unhooked and its atlas destroyed.
    facade.RemoveManager(core::ManagerName::VirtualTextureManager);
    Frame();
    EXPECT_EQ(render::VirtualTextureManager::TextureAtlasesCount(), 0);
}

}  // namespace
}  // namespace frame
