/*
 * Checks parallel jobs from scheduling to completion. ScheduleParallelFor takes a job, a length
 * and a batch size and returns a JobHandle, which the main thread later completes. Jobs write into
 * NativeArrays, whose copies share their elements, so the test reads results through its own copy
 * of the job. Most tests use Square, which also counts how often an index ran, so that lost and
 * repeated indices both show up. Exceptions thrown in a job are looked for in the log captured by
 * the fixture.
 */
#include "engine/job_handle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/game_object.h"
#include "engine/native_array.h"
#include "engine/test/engine_fixture.h"
#include "engine/transform_access_array.h"

namespace {

using engine::JobHandle;
using engine::NativeArray;

// Execute is const, yet it can write: the arrays are handles to shared elements, and only the
// handles are const. An index touches only its own elements, so batches on different threads need
// no locking.
struct Square {
    NativeArray<int> in;
    NativeArray<int> out;
    NativeArray<int> runs;  // how often each index ran
    void Execute(int i) const {
        out[i] = in[i] * in[i];
        runs[i] += 1;
    }
};

Square MakeSquare(int n) {
    Square job{NativeArray<int>(n), NativeArray<int>(n), NativeArray<int>(n)};
    // Inputs cycle through -1000 to 1000 (index 0 gives -1000, 1000 gives 0, 2000 gives 1000, 2001
    // gives -1000 again), so a square is at most 1000000 and fits an int.
    for (int i = 0; i < n; ++i) job.in[i] = i % 2001 - 1000;
    return job;
}

void ExpectSquared(const Square& job) {
    // Call this only after the job was completed; before that, worker threads may still be writing
    // the arrays.
    for (int i = 0; i < job.in.Length(); ++i) {
        ASSERT_EQ(job.runs[i], 1) << "index " << i;
        ASSERT_EQ(job.out[i], job.in[i] * job.in[i]) << "index " << i;
    }
}

class JobsThreaded : public enginetest::EngineTest {};

TEST_F(JobsThreaded, EveryIndexRunsOnceWhateverTheBatching) {
    struct Case {
        int length;
        int batch;
    };
    // The edges are an empty range, a batch longer than the range (5000 over 1000) and a batch
    // size of 0, which must still run all 10 indices.
    for (Case c : {Case{0, 1}, Case{1, 1}, Case{1000, 1}, Case{1000, 7}, Case{1000, 5000}, Case{100000, 64},
                   Case{10, 0}}) {
        SCOPED_TRACE(std::to_string(c.length) + " in batches of " + std::to_string(c.batch));
        Square job = MakeSquare(c.length);
        JobHandle handle = engine::ScheduleParallelFor(job, c.length, c.batch);
        handle.Complete();
        EXPECT_TRUE(handle.IsCompleted());
        ExpectSquared(job);
    }
    // A default handle stands for no job: it counts as completed, and completing it does nothing.
    JobHandle empty;
    EXPECT_TRUE(empty.IsCompleted());
    empty.Complete();
}

TEST_F(JobsThreaded, ManyJobsInFlightCompleteInAnyOrder) {
    std::vector<Square> jobs;
    std::vector<JobHandle> handles;
    for (int j = 0; j < 16; ++j) {
        jobs.push_back(MakeSquare(2000 + j));
        handles.push_back(engine::ScheduleParallelFor(jobs.back(), 2000 + j, 16));
    }
    // Completes in the reverse of the scheduling order, so a handle may not rely on earlier ones
    // having been completed. The lengths differ by job, which would expose handles mixed up with
    // each other.
    for (int j = 15; j >= 0; --j) {
        handles[j].Complete();
        ExpectSquared(jobs[j]);
    }
    handles[3].Complete();  // completing again is harmless
}

TEST_F(JobsThreaded, MoreJobsInFlightThanTheDispatcherHoldsAllRunOnce) {
    constexpr int kJobs = 20000;
    Square job = MakeSquare(kJobs);
    // Wraps the shared arrays with a fixed index: the job's own range is just 0, and the job with
    // index 7 squares element 7. The runs array therefore counts whole jobs, and a dropped or
    // doubled job is seen at its element.
    struct One {
        Square square;
        int index;
        void Execute(int) const { square.Execute(index); }
    };
    std::vector<JobHandle> handles;
    for (int i = 0; i < kJobs; ++i) handles.push_back(engine::ScheduleParallelFor(One{job, i}, 1, 1));
    for (JobHandle& h : handles) h.Complete();
    ExpectSquared(job);
}

TEST_F(JobsThreaded, AJobThatIsOnlyAskedAboutStillRuns) {
    Square job = MakeSquare(1);
    // No Complete call pushes the job along here, so asking must be enough for it to finish. The
    // loop below has no time limit: a job that never started would hang the test.
    JobHandle handle = engine::ScheduleParallelFor(job, 1, 1);
    while (!handle.IsCompleted()) std::this_thread::yield();
    handle.Complete();
    ExpectSquared(job);
}

TEST_F(JobsThreaded, AnExceptionIsReportedOnceAtCompletionAndTheOtherBatchesRun) {
    struct Throwing {
        NativeArray<int> out;
        void Execute(int i) const {
            if (i == 13) throw std::runtime_error("bad cell 13");
            out[i] = 1;
        }
    };
    // With a batch size of 1 the throw costs only index 13. Its element keeps the initial zero, so
    // the sum over 100 elements is 99.
    Throwing job{NativeArray<int>(100)};
    JobHandle handle = engine::ScheduleParallelFor(job, 100, 1);
    handle.Complete();
    // The second call must not log the exception again.
    handle.Complete();
    const auto errors = Messages(engine::LogType::Exception);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("bad cell 13"), std::string::npos);
    int ran = 0;
    for (int i = 0; i < 100; ++i) ran += job.out[i];
    EXPECT_EQ(ran, 99);
}

// Job states are reused for later jobs: a handle, or a copy of it, still answers for its own job only.
TEST_F(JobsThreaded, AHandleAnswersForItsOwnJobAfterLaterJobsReuseTheState) {
    struct Throwing {
        void Execute(int) const { throw std::runtime_error("bad job"); }
    };
    // Completes each job before scheduling the next, so finished states become free for reuse 3000
    // times over. It also checks the results, since a state mixed up between jobs would spoil
    // them.
    auto runMany = [] {
        Square many = MakeSquare(3000);
        for (int i = 0; i < 3000; ++i) {
            struct One {
                Square square;
                int index;
                void Execute(int) const { square.Execute(index); }
            };
            engine::ScheduleParallelFor(One{many, i}, 1, 1).Complete();
        }
        ExpectSquared(many);
    };
    // Left uncompleted on purpose while runMany goes through thousands of other jobs; none of
    // those may report this error in its place.
    JobHandle failed = engine::ScheduleParallelFor(Throwing{}, 1, 1);
    const JobHandle failedCopy = failed;
    Square done = MakeSquare(10);
    JobHandle completed = engine::ScheduleParallelFor(done, 10, 1);
    completed.Complete();
    runMany();

    EXPECT_TRUE(completed.IsCompleted());
    completed.Complete();
    EXPECT_TRUE(Messages(engine::LogType::Exception).empty()) << "the error waits for its own completion";
    failed.Complete();
    // The copy was taken before the failure was reported. Completing it after the state was reused
    // must neither log the error again nor touch a newer job.
    JobHandle again = failedCopy;
    runMany();
    again.Complete();
    EXPECT_TRUE(again.IsCompleted());
    const auto errors = Messages(engine::LogType::Exception);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("bad job"), std::string::npos);
    ExpectSquared(done);
}

TEST_F(JobsThreaded, OnlyTheMainThreadSchedules) {
    Square job = MakeSquare(10);
    bool refused = false;
    std::thread([&] {
        // The exception has to be caught inside the thread, because one leaving a thread function
        // ends the whole process. The join below makes the write to refused visible to the check.
        try {
            engine::ScheduleParallelFor(job, 10, 1);
        } catch (const std::logic_error&) {
            refused = true;
        }
    }).join();
    EXPECT_TRUE(refused);
}

TEST_F(JobsThreaded, OnlyTheMainThreadCompletes) {
    Square job = MakeSquare(10);
    JobHandle handle = engine::ScheduleParallelFor(job, 10, 1);
    bool refused = false;
    std::thread([&] {
        try {
            handle.Complete();
        } catch (const std::logic_error&) {
            refused = true;
        }
    }).join();
    EXPECT_TRUE(refused);
    // The refused call must leave the handle usable, so the main thread can still complete the
    // job.
    handle.Complete();
    ExpectSquared(job);
}

TEST_F(JobsThreaded, TransformJobsReadThePosesAsScheduled) {
    struct Palette {
        NativeArray<engine::Matrix4x4> out;
        NativeArray<int> valid;
        void Execute(int i, const engine::TransformAccess& t) const {
            out[i] = t.localToWorldMatrix;
            valid[i] = t.isValid ? 1 : 0;
        }
    };
    std::vector<engine::Transform*> bones;
    engine::GameObject* root = engine::GameObject::Create("Root");
    root->transform()->SetLocalPosition({1, 2, 3});
    for (int i = 0; i < 50; ++i) {
        engine::GameObject* bone = engine::GameObject::Create("Bone");
        bone->transform()->SetParent(root->transform(), false);
        bone->transform()->SetLocalPosition({static_cast<float>(i), 0, 0});
        bones.push_back(bone->transform());
    }
    engine::GameObject* gone = engine::GameObject::Create("Gone");
    bones.push_back(gone->transform());
    engine::TransformAccessArray access(bones);
    // The array was built while the object still existed. After the frame its entry stays in place
    // as index 50, so the other indices do not shift.
    engine::Destroy(gone);
    Frame();

    Palette job{NativeArray<engine::Matrix4x4>(access.length()), NativeArray<int>(access.length())};
    std::vector<engine::Matrix4x4> expected;
    // Taken before the root moves. With the root at (1, 2, 3), bone 4 sits at (5, 2, 3) in the
    // world, and the job must report that pose even if it runs after the move to (100, 0, 0).
    for (int i = 0; i < 50; ++i) expected.push_back(bones[i]->localToWorldMatrix());
    JobHandle handle = engine::ScheduleReadOnly(job, access, 4);
    root->transform()->SetLocalPosition({100, 0, 0});  // after scheduling: the job does not see it
    handle.Complete();
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(job.out[i], expected[i]) << "bone " << i;
        EXPECT_EQ(job.valid[i], 1);
    }
    EXPECT_EQ(job.valid[50], 0) << "a destroyed transform reads as invalid";
}

TEST(NativeArray, IsZeroFilledCheckedAndSharedByCopies) {
    NativeArray<float> a(3);
    EXPECT_EQ(a[2], 0.0f);
    NativeArray<float> b = a;
    b[1] = 5;
    EXPECT_EQ(a[1], 5.0f);
    EXPECT_THROW(a[3], std::out_of_range);
    EXPECT_THROW(a[-1], std::out_of_range);
    EXPECT_THROW(NativeArray<float>(-1), std::invalid_argument);
    // Gives up only this handle's share; b still refers to the same elements.
    a.Dispose();
    EXPECT_FALSE(a.IsCreated());
    EXPECT_EQ(b[1], 5.0f) << "the other handle keeps the elements";
}

}  // namespace
