// A running Player on a manual clock, with every log message captured.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "engine/player.h"
#include "engine/render_hooks.h"
#include "engine/scene_manager.h"

namespace enginetest {

struct LogLine {
    engine::LogType type;
    std::string message;
};

// Engine state is global, so it is reset on both sides of a test; otherwise log callbacks or hooks
// from one test would reach the next.
class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Logger::Reset();
        engine::Application::Reset();
        engine::RenderHooks::Reset();
        engine::SceneManager::ClearDefinitions();
        // The callback holds this, so it must be gone before the fixture is: TearDown resets the
        // Logger while logs still exists.
        engine::Logger::AddCallback([this](const std::string& m, const std::string&, engine::LogType t) {
            logs.push_back({t, m});
        });
        clock = std::make_shared<engine::ManualClock>();
        player = std::make_unique<engine::Player>(clock);
    }
    void TearDown() override {
        // The player goes first, while the services it was running with are still set up.
        player.reset();
        engine::RenderHooks::Reset();
        engine::Logger::Reset();
        engine::Application::Reset();
    }
    // One frame after the clock moved by dt.
    void Frame(double dt = 0.02) {
        // The clock moves before the step, so the step already sees the new time.
        clock->Advance(dt);
        player->Step();
    }
    // Returns the captured messages of one type in the order they were logged.
    std::vector<std::string> Messages(engine::LogType type) const {
        std::vector<std::string> out;
        for (auto& l : logs)
            if (l.type == type) out.push_back(l.message);
        return out;
    }

    std::vector<LogLine> logs;
    std::shared_ptr<engine::ManualClock> clock;
    std::unique_ptr<engine::Player> player;
};

}  // namespace enginetest
