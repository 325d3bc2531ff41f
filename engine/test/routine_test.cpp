/*
 * Starts coroutines on a component and steps frames to see when they resume, finish or are
 * dropped. A routine runs up to its first wait inside StartCoroutine, and later steps happen in
 * frames. The cases cover nested routines, waits in frames and scaled seconds, errors, awaiting
 * enumerators and other routines, and stopping, which also destroys what a routine holds.
 */
#include "engine/routine.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/test/engine_fixture.h"
#include "engine/time.h"

namespace {

using enginetest::EngineTest;
using Trace = std::vector<std::string>;

class Host : public engine::Component {};

class RoutineTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        host = engine::GameObject::Create("host")->AddComponent<Host>();
    }
    // Frames run until the predicate holds; returns how many (at most 50).
    Host* host = nullptr;
    Trace trace;
};

engine::Routine Inner(Trace* t) {
    t->push_back("inner.1");
    co_await engine::NextFrame{};
    t->push_back("inner.2");
}

engine::Routine Outer(Trace* t) {
    t->push_back("outer.1");
    co_await Inner(t);
    t->push_back("outer.2");
    // Awaited during the first frame, so the second passes without a step and the third resumes
    // it.
    co_await engine::WaitFrames{2};
    t->push_back("outer.3");
}

TEST_F(RoutineTest, FirstStepRunsAtOnceAndNestedRoutinesRunInline) {
    auto c = host->StartCoroutine(Outer(&trace));
    EXPECT_EQ(trace, (Trace{"outer.1", "inner.1"}));
    Frame();
    EXPECT_EQ(trace, (Trace{"outer.1", "inner.1", "inner.2", "outer.2"}))
        << "the caller resumes in the same step";
    Frame();
    EXPECT_EQ(trace.size(), 4u);
    EXPECT_FALSE(c.IsDone());
    Frame();
    EXPECT_EQ(trace.back(), "outer.3");
    EXPECT_TRUE(c.IsDone());
}

TEST_F(RoutineTest, WaitSecondsUsesScaledTimeAndAtLeastOneFrame) {
    engine::Time::SetTimeScale(0.5);
    int frames = 0;
    auto c = host->StartCoroutine([](Trace* t) -> engine::Routine {
        // At half speed a frame of 0.05 s adds 0.025 s of game time, so 0.1 s takes four frames.
        co_await engine::WaitSeconds{0.1};
        t->push_back("waited");
    }(&trace));
    // The limit of 50 lets a wait that never ends fail the test instead of hanging it.
    while (!c.IsDone() && frames < 50) {
        Frame(0.05);
        ++frames;
    }
    EXPECT_EQ(frames, 4) << "0.1 s of game time at half speed";
    // A wait of 0 still suspends until the next frame.
    auto zero = host->StartCoroutine([]() -> engine::Routine { co_await engine::WaitSeconds{0}; }());
    EXPECT_FALSE(zero.IsDone());
    Frame();
    EXPECT_TRUE(zero.IsDone());
}

TEST_F(RoutineTest, AnErrorEndsOnlyItsRoutineAndNestedErrorsReachTheCaller) {
    auto failing = host->StartCoroutine([]() -> engine::Routine {
        co_await engine::NextFrame{};
        throw std::runtime_error("step failed");
    }());
    auto catching = host->StartCoroutine([](Trace* t) -> engine::Routine {
        try {
            // An error in the awaited routine is thrown again at this co_await, so the caller can
            // catch it.
            co_await []() -> engine::Routine {
                co_await engine::NextFrame{};
                throw std::runtime_error("inner failed");
            }();
        } catch (const std::exception& e) {
            t->push_back(std::string("caught ") + e.what());
        }
        // Placed after the handler because the language does not allow co_await inside a catch
        // block.
        co_await engine::NextFrame{};
        t->push_back("went on");
    }(&trace));
    Frame();
    EXPECT_TRUE(failing.IsDone());
    // Only the error nobody caught is logged; the one caught by its caller is not.
    EXPECT_EQ(Messages(engine::LogType::Exception), (std::vector<std::string>{"step failed (in routine)"}));
    Frame();
    EXPECT_EQ(trace, (Trace{"caught inner failed", "went on"}));
}

// An enumerator that is done after a set number of MoveNext calls.
struct Work {
    int left;
    int calls = 0;
    bool MoveNext() {
        ++calls;
        // True while work is left. Starting from 3 the calls give true, true, false, so the third
        // call ends it.
        return --left > 0;
    }
    int Current() const { return left; }
};

TEST_F(RoutineTest, AwaitsEnumeratorsAndOtherRoutines) {
    auto work = std::make_shared<Work>(Work{3});
    auto waiter = host->StartCoroutine([](std::shared_ptr<Work> w, Trace* t) -> engine::Routine {
        co_await w;
        t->push_back("work done");
    }(work, &trace));
    EXPECT_EQ(work->calls, 1) << "polled once at once";
    auto second = host->StartCoroutine([](engine::Coroutine other, Trace* t) -> engine::Routine {
        // Waits on a handle to a routine that is already running; it resumes in the same frame in
        // which that routine ends.
        co_await other;
        t->push_back("other done");
    }(waiter, &trace));
    Frame();
    EXPECT_TRUE(trace.empty());
    Frame();
    EXPECT_EQ(work->calls, 3);
    EXPECT_EQ(trace, (Trace{"work done", "other done"}));
    EXPECT_TRUE(second.IsDone());
    // Its first MoveNext already returns false. The routine only borrows it through a pointer, so
    // it has to outlive the routine.
    Work finished{1};
    auto quick = host->StartCoroutine([](Work* w) -> engine::Routine { co_await *w; }(&finished));
    EXPECT_TRUE(quick.IsDone()) << "an enumerator that is already done does not suspend";
}

// Counts how many frames of a routine are still alive.
struct Alive {
    int* count;
    explicit Alive(int* c) : count(c) { ++*count; }
    ~Alive() { --*count; }
};

TEST_F(RoutineTest, RoutinesStopWithTheirComponentOrOnRequest) {
    int alive = 0;
    auto forever = [](int* a) -> engine::Routine {
        // One guard in the outer routine and one in the inner make two per call, so the count
        // shows whether stopping destroys both frames.
        Alive guard(a);
        co_await [](int* a2) -> engine::Routine {
            Alive inner(a2);
            for (;;) co_await engine::NextFrame{};
        }(a);
    };
    auto* other = engine::GameObject::Create("other")->AddComponent<Host>();
    auto kept = host->StartCoroutine(forever(&alive));
    auto dropped = other->StartCoroutine(forever(&alive));
    // Routines that end at once, many more than the one still running beside them.
    for (int i = 0; i < 40; ++i) other->StartCoroutine([]() -> engine::Routine { co_return; }());
    auto stopped = host->StartCoroutine(forever(&alive));
    // Three running routines with two guards each.
    EXPECT_EQ(alive, 6);
    host->StopCoroutine(stopped);
    EXPECT_TRUE(stopped.IsDone());
    EXPECT_EQ(alive, 4);
    engine::Destroy(other->gameObject());
    Frame();
    EXPECT_TRUE(dropped.IsDone());
    EXPECT_FALSE(kept.IsDone());
    EXPECT_EQ(alive, 2);
    // Destroying the player takes down the host, and its last routine with it.
    player.reset();
    EXPECT_EQ(alive, 0);
}

TEST_F(RoutineTest, ARoutineMayStopItselfAndStartOthers) {
    engine::Coroutine self;
    self = host->StartCoroutine([](Host* h, engine::Coroutine* me, Trace* t) -> engine::Routine {
        // This wait has to come first: the first step runs inside StartCoroutine, before the
        // returned handle has been assigned to self.
        co_await engine::NextFrame{};
        h->StartCoroutine([](Trace* t2) -> engine::Routine {
            t2->push_back("child first step");
            co_await engine::NextFrame{};
            t2->push_back("child second step");
        }(t));
        // Stops the routine from within its own step. It is not resumed after the next wait, while
        // the child it started goes on.
        h->StopCoroutine(*me);
        co_await engine::NextFrame{};
        t->push_back("never");
    }(host, &self, &trace));
    Frame();
    EXPECT_TRUE(self.IsDone());
    Frame();
    EXPECT_EQ(trace, (Trace{"child first step", "child second step"}));
}

}  // namespace
