// An engine with the object "GameManager", kept across scene loads, and an empty manager registry.
#pragma once

#include "engine/game_object.h"
#include "engine/test/engine_fixture.h"
#include "frame/core/app_facade.h"
#include "frame/core/facade.h"

namespace frametest {

class FrameTest : public enginetest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        frame::Facade::ResetRegistry();
        frame::AppFacade::Destroy();
        frame::AppFacade::isShuttingDown = false;
        host = engine::GameObject::Create("GameManager");
        engine::DontDestroyOnLoad(host);
    }
    void TearDown() override {
        player.reset();
        frame::Facade::ResetRegistry();
        frame::AppFacade::Destroy();
        EngineTest::TearDown();
    }
    engine::GameObject* host = nullptr;
};

}  // namespace frametest
