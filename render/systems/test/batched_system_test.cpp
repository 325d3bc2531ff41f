// The batched pass over a system of our own (int records, squared by the job): no job without a
// component that needs one, growth that keeps the gathered records, join order, failures in gathering
// and in applying, components switched off by an earlier apply, and the class-wide instance.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/job_handle.h"
#include "engine/test/engine_fixture.h"
#include "render/systems/base_system.h"

namespace render {
namespace {

using Trace = std::vector<std::pair<std::string, int>>;

// Each index reads and writes its own slot only, so the iterations can run on several threads
// without a lock.
struct Square {
    engine::NativeArray<int> inputs;
    engine::NativeArray<int> outputs;
    void Execute(int i) const { outputs[i] = inputs[i] * inputs[i]; }
};

// The class names itself as the last template argument, so the class-wide instance and its state
// belong to this system alone.
class SquareSystem : public UpdateSystem<int, int, SquareSystem> {
  public:
    void DoCalculation(const engine::NativeArray<int>& inputs, const engine::NativeArray<int>& outputs,
                       int counts) override {
        // Counts calls of DoCalculation, which the tests read as the number of jobs scheduled.
        ++jobs;
        engine::ScheduleParallelFor(Square{inputs, outputs}, counts, 1).Complete();
    }
    static inline int jobs = 0;
};

// A component whose part in the pass the tests steer: failNeed makes gathering throw, need leaves
// it out, and onApply runs extra code while results are handed out.
class Probe : public IComponent<int, int> {
  public:
    bool NeedCalculation() override {
        if (failNeed) throw std::runtime_error("no camera for " + label);
        return need;
    }
    int Authoring() override { return value; }
    void ApplyChange(const int& v) override {
        // Recorded before onApply runs, so a probe whose onApply throws still shows up in the
        // trace.
        trace->emplace_back(label, v);
        if (onApply) onApply();
    }
    void OnEnable() override {
        if (auto* s = SquareSystem::Instance()) s->Add(this);
    }
    void OnDisable() override {
        if (auto* s = SquareSystem::Instance()) s->Remove(this);
    }
    std::string label;
    int value = 0;
    bool need = true;
    bool failNeed = false;
    Trace* trace = nullptr;
    std::function<void()> onApply;
};

class BatchedSystem : public enginetest::EngineTest {
  protected:
    // The class-wide state and the job counter outlive a test, so both start afresh here. Without
    // the reset, the test that destroys the system would leave later ones with a null Instance.
    void SetUp() override {
        EngineTest::SetUp();
        SquareSystem::ResetClassState();
        SquareSystem::jobs = 0;
    }
    void TearDown() override {
        EngineTest::TearDown();
        SquareSystem::ResetClassState();
    }
    // AddComponent enables the probe, which joins it to the system at once, so creation order is
    // join order. The fields are filled in afterwards, which is early enough because they are
    // first read in the next Frame.
    Probe* Make(const std::string& label, int value) {
        auto* p = engine::GameObject::Create(label)->AddComponent<Probe>();
        p->label = label;
        p->value = value;
        p->trace = &trace;
        return p;
    }
    Trace trace;
};

TEST_F(BatchedSystem, AFrameWithoutAComponentThatNeedsAResultSchedulesNoJob) {
    ASSERT_NE(SquareSystem::Instance(), nullptr);
    Frame();
    EXPECT_EQ(SquareSystem::jobs, 0) << "no component joined";
    Probe* a = Make("a", 2);
    a->need = false;
    Frame();
    EXPECT_EQ(SquareSystem::jobs, 0) << "none needs a result";
    EXPECT_TRUE(trace.empty());
    a->need = true;
    Frame();
    EXPECT_EQ(SquareSystem::jobs, 1);
    EXPECT_EQ(trace, (Trace{{"a", 4}}));
}

TEST_F(BatchedSystem, TheFifthComponentDoublesTheArraysAndEveryResultArrivesInJoinOrder) {
    for (int i = 1; i <= 5; ++i) Make(std::string(1, static_cast<char>('a' + i - 1)), i);
    // Joined but left out of the pass, so it must take no slot and leave no trace entry.
    Probe* skipped = Make("x", 100);
    skipped->need = false;
    // Six components have joined and the capacity is still 4: the arrays grow while records are
    // gathered, not when a component joins.
    EXPECT_EQ(SquareSystem::Instance()->capacity(), 4);
    Frame();
    EXPECT_EQ(SquareSystem::Instance()->capacity(), 8);
    EXPECT_EQ(trace, (Trace{{"a", 1}, {"b", 4}, {"c", 9}, {"d", 16}, {"e", 25}}))
        << "the four records gathered before the growth survive it";
    EXPECT_EQ(SquareSystem::jobs, 1) << "one job for all";
    trace.clear();
    Frame();
    EXPECT_EQ(SquareSystem::Instance()->capacity(), 8) << "never reduced";
    EXPECT_EQ(trace.size(), 5u);
}

TEST_F(BatchedSystem, JoinOrderFollowsEnablingAndAddKeepsDuplicates) {
    Probe* a = Make("a", 1);
    Make("b", 2);
    Make("c", 3);
    // Disabling removes the probe from the list and enabling appends it, which turns a, b, c into
    // b, c, a.
    a->SetEnabled(false);
    a->SetEnabled(true);
    Frame();
    EXPECT_EQ(trace, (Trace{{"b", 4}, {"c", 9}, {"a", 1}})) << "re-enabled: moved to the end";
    trace.clear();
    // The probe is already joined, so it is now listed twice and gets its result twice per frame.
    SquareSystem::Instance()->Add(a);
    SquareSystem::Instance()->Remove(nullptr);  // not joined: ignored
    Frame();
    EXPECT_EQ(trace, (Trace{{"b", 4}, {"c", 9}, {"a", 1}, {"a", 1}}));
    trace.clear();
    SquareSystem::Instance()->Remove(a);  // the first occurrence only
    Frame();
    EXPECT_EQ(trace, (Trace{{"b", 4}, {"c", 9}, {"a", 1}}));
}

TEST_F(BatchedSystem, AFailureWhileGatheringEndsThePassForEveryComponent) {
    Make("a", 1);
    Probe* b = Make("b", 2);
    Make("c", 3);
    // The probe a is gathered before b throws, yet it gets no result either, because results are
    // handed out only after gathering and the job are done.
    b->failNeed = true;
    Frame();
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(SquareSystem::jobs, 0);
    // The exception does not leave Frame; it ends up in the log, where the probe's label shows
    // which component failed.
    ASSERT_FALSE(Messages(engine::LogType::Exception).empty());
    EXPECT_NE(Messages(engine::LogType::Exception).back().find("no camera for b"), std::string::npos);
    b->failNeed = false;
    Frame();
    EXPECT_EQ(trace, (Trace{{"a", 1}, {"b", 4}, {"c", 9}})) << "the next frame starts over";
}

TEST_F(BatchedSystem, AFailingApplyEndsTheApplyLoopOfThatFrame) {
    Make("a", 1);
    Probe* b = Make("b", 2);
    Make("c", 3);
    // By now the job has computed all three results, so only the handing out is cut short.
    b->onApply = [] { throw std::runtime_error("script error"); };
    Frame();
    EXPECT_EQ(trace, (Trace{{"a", 1}, {"b", 4}})) << "c, in a later slot, gets nothing";
    EXPECT_FALSE(Messages(engine::LogType::Exception).empty());
}

TEST_F(BatchedSystem, AComponentSwitchedOffByAnEarlierApplyIsNotCalled) {
    Probe* a = Make("a", 1);
    Probe* b = Make("b", 2);
    Probe* c = Make("c", 3);
    Make("d", 4);
    // Both callbacks run inside the apply loop, after all four results exist. Since b is switched
    // off before its turn, its callback never runs and c still gets its 9.
    a->onApply = [&] { b->SetEnabled(false); };
    b->onApply = [&] { engine::Destroy(c->gameObject()); };
    Frame();
    EXPECT_EQ(trace, (Trace{{"a", 1}, {"c", 9}, {"d", 16}})) << "b disabled by a, so it destroys nothing";
    trace.clear();
    // Destroy takes effect at the end of the frame, so c still exists when its turn comes, but it
    // must already be passed over.
    a->onApply = [&] { engine::Destroy(c->gameObject()); };
    // Enabling b again puts it behind d, hence the order a, d, b in the next two traces.
    b->SetEnabled(true);
    b->onApply = nullptr;
    Frame();
    EXPECT_EQ(trace, (Trace{{"a", 1}, {"d", 16}, {"b", 4}})) << "c's object is going at the end of the frame";
    trace.clear();
    a->onApply = nullptr;
    Frame();
    EXPECT_EQ(trace, (Trace{{"a", 1}, {"d", 16}, {"b", 4}})) << "c left when it was destroyed";
}

TEST_F(BatchedSystem, ADestroyedSystemStaysNullAndJoiningDoesNothing) {
    SquareSystem* system = SquareSystem::Instance();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(SquareSystem::Instance(), system) << "one per kind";
    EXPECT_TRUE(system->gameObject()->GetComponent<core::UnDestroy>() != nullptr);
    Probe* a = Make("a", 3);
    engine::Destroy(system->gameObject());
    Frame();  // the pass still runs in this frame; the object goes at its end
    EXPECT_EQ(SquareSystem::Instance(), nullptr);
    // The frame above still gave a its result, so the trace is emptied before checking that
    // nothing more arrives.
    trace.clear();
    // With a null Instance, OnDisable and OnEnable skip Remove and Add; neither these calls nor
    // the new probe may bring the system back.
    a->SetEnabled(false);
    a->SetEnabled(true);
    Make("b", 2);
    Frame();
    EXPECT_EQ(SquareSystem::Instance(), nullptr) << "not made again";
    EXPECT_TRUE(trace.empty());
}

TEST_F(BatchedSystem, ThreadedPassOverManyComponents) {
    std::vector<Probe*> probes;
    for (int i = 0; i < 300; ++i) probes.push_back(Make("p" + std::to_string(i), i));
    Frame();
    ASSERT_EQ(trace.size(), 300u);
    // A result written to the wrong slot by a worker thread would show here as a label paired with
    // another probe's square.
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(trace[i], (std::pair<std::string, int>{"p" + std::to_string(i), i * i}));
    // Doubling from 4 passes 256, which is too small for 300 records, and stops at 512.
    EXPECT_EQ(SquareSystem::Instance()->capacity(), 512);
}

}  // namespace
}  // namespace render
