// An engine with the object "GameManager", kept across scene loads, and an empty manager registry.
#pragma once

#include "core/app_facade.h"
#include "core/facade.h"
#include "engine/game_object.h"
#include "engine/test/engine_fixture.h"

namespace frametest {

class FrameTest : public enginetest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        core::Facade::ResetRegistry();
        core::AppFacade::Destroy();
        core::AppFacade::isShuttingDown = false;
        host = engine::GameObject::Create("GameManager");
        engine::DontDestroyOnLoad(host);
    }
    void TearDown() override {
        player.reset();
        core::Facade::ResetRegistry();
        core::AppFacade::Destroy();
        EngineTest::TearDown();
    }
    engine::GameObject* host = nullptr;
};

}  // namespace frametest
