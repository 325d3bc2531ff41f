/*
 * Drives a Lua state through simulated engine frames to check the start script, the per-frame beat
 * functions and coroutines that wait. The fixture builds the fake reader, the state and a host
 * object in turn, with a Runner component to carry the waits. Tests define script globals, advance
 * time with Frame, and then inspect those globals or the logged messages.
 */
#include "binding/frame_beats.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "binding/lua_coroutines.h"
#include "binding/test/fake_reader.h"
#include "engine/game_object.h"
#include "engine/test/engine_fixture.h"

namespace binding {
namespace {

class Runner : public engine::Component {};

// Reader and state are held by pointer because SetUp makes them after the engine's own set-up, and
// TearDown drops the state before the engine's tear-down.
class BindingFrameTest : public enginetest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        reader = std::make_unique<testing::FakeReader>();
        // A game's own copy of the start script, which must never run in place of the client's.
        reader->files[kStartScript] = "error('a copy of the start script ran')";
        state = std::make_unique<LuaState>();
        object = engine::GameObject::Create("host");
        runner = object->AddComponent<Runner>();
        // The waiting functions are tied to the runner before the state starts.
        RegisterWaitingCoroutines(*state, runner);
        StartState(*state);
    }
    void TearDown() override {
        // Waiting routines are stopped while the Lua state they would resume still exists.
        runner->StopAllCoroutines();
        state.reset();
        EngineTest::TearDown();
    }
    std::unique_ptr<testing::FakeReader> reader;
    std::unique_ptr<LuaState> state;
    engine::GameObject* object = nullptr;
    Runner* runner = nullptr;
};

TEST_F(BindingFrameTest, TheStartScriptIsTheClientsOwn) {
    EXPECT_TRUE(std::find(reader->reads.begin(), reader->reads.end(), kStartScript) == reader->reads.end());
    state->DoString("assert(type(coroutine.start) == 'function' and type(coroutine.step) == 'function')",
                    "t");
}

TEST_F(BindingFrameTest, BeatsCallTheScriptsEachFrame) {
    state->DoString(
        "n = { u = 0, l = 0, f = 0 }\n"
        "function UpdateBeat(dt, udt) n.u = n.u + 1; n.dt = dt end\n"
        "function LateUpdateBeat() n.l = n.l + 1 end\n"
        "function FixedUpdateBeat(fdt) n.f = n.f + 1 end\n",
        "t");
    auto* beats = object->AddComponent<FrameBeats>();
    beats->SetState(state.get());
    // Update and late update run once per frame, so both counts are exactly 3. The fixed beat
    // follows its own time step, so the script asks only for at least one call.
    for (int i = 0; i < 3; ++i) Frame(0.02);
    state->DoString("assert(n.u == 3 and n.l == 3 and n.f >= 1, n.u .. ' ' .. n.l .. ' ' .. n.f)", "t");
    state->DoString("function UpdateBeat() error('beat failed') end", "t");
    Frame(0.02);
    // Counted over both log types: the failure has to be reported once, whichever type it is
    // logged as.
    EXPECT_EQ(Messages(engine::LogType::Exception).size() + Messages(engine::LogType::Error).size(), 1u);
    state->DoString("assert(n.l == 4)", "t");  // the failing beat ended only its own callback
    // After Shutdown a further frame must leave the late count at 4.
    beats->Shutdown();
    Frame(0.02);
    state->DoString("assert(n.l == 4)", "t");
}

TEST_F(BindingFrameTest, WaitingCoroutinesRunAsRoutinesOfTheRunner) {
    state->DoString(
        "trace = {}\n"
        "co1 = coroutine.start(function(a)\n"
        "  trace[#trace + 1] = 'start ' .. a\n"
        "  coroutine.step(2); trace[#trace + 1] = 'after 2 frames'\n"
        "  coroutine.wait(0.1); trace[#trace + 1] = 'after 0.1 s'\n"
        "end, 'x')\n"
        "co2 = coroutine.start(function() coroutine.step(1); trace[#trace + 1] = 'stopped?' end)\n"
        "coroutine.stop(co2)\n"
        "co3 = coroutine.start(function() coroutine.step(1); error('inside') end)\n"
        "assert(not pcall(coroutine.wait, 1))\n",  // not inside a coroutine
        "t");
    auto traceSize = [&] {
        lua_getglobal(state->L(), "trace");
        int n = static_cast<int>(lua_objlen(state->L(), -1));
        lua_pop(state->L(), 1);
        return n;
    };
    // coroutine.start runs the body at once up to its first wait, so 'start x' is already there.
    EXPECT_EQ(traceSize(), 1);
    Frame(0.01);
    EXPECT_EQ(traceSize(), 1);
    EXPECT_EQ(Messages(engine::LogType::Exception).size(), 1u);  // co3 failed, logged, nothing else ended
    Frame(0.01);
    EXPECT_EQ(traceSize(), 2);
    for (int i = 0; i < 4; ++i) Frame(0.02);
    // Four frames of 0.02 add up to 0.08 s, short of the 0.1 s wait; the next 0.05 brings it to
    // 0.13 and the third entry appears.
    EXPECT_EQ(traceSize(), 2);
    Frame(0.05);
    EXPECT_EQ(traceSize(), 3);
    state->DoString("assert(trace[3] == 'after 0.1 s' and coroutine.status(co1) == 'dead')", "t");

    // Destroying the runner (at the end of this frame) stops every wait.
    state->DoString("coroutine.start(function() coroutine.step(2); trace[#trace + 1] = 'late' end)", "t");
    engine::Destroy(runner);
    Frame(0.02);
    // The second frame is the one in which step(2) would have resumed, so an entry reading 'late'
    // would show here.
    Frame(0.02);
    EXPECT_EQ(traceSize(), 3);
    // TearDown calls through runner, and the old component is gone, so it needs a live one.
    runner = object->AddComponent<Runner>();
}

}  // namespace
}  // namespace binding
