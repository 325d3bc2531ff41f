// The scripts' view of the event bus and the job records.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "binding/lua_error.h"
#include "binding/lua_state.h"
#include "core/event_manager.h"
#include "core/event_manager_lua.h"
#include "core/message_struct_lua.h"
#include "core/thread_manager.h"
#include "core/thread_manager_lua.h"

namespace {

using namespace std::chrono_literals;

// Gives each test a Lua state with the bus and the job manager as the globals events and jobs. The
// order of the members matters: they are destroyed from the last to the first, so handlers and
// jobs that hold script functions go while the Lua state still exists.
class LuaWrappersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        core::RegisterEventManagerWrappers(lua.L());
        core::RegisterThreadManagerWrappers(lua.L());
        lua.SetGlobal("events", &events);
        lua.SetGlobal("jobs", &jobs);
    }
    binding::LuaState lua;
    core::EventManager events;
    core::ThreadManager jobs;
};

TEST_F(LuaWrappersTest, ScriptHandlersByNumberAndTextKeys) {
    std::vector<std::string> host;
    // Registered under the text key only, so it sees the two dispatches to '5' and none of those
    // to the number 5. A nil from the script arrives as an any without a value.
    events.RegisterEvent("5", [&](const std::any& p) { host.push_back(p.has_value() ? "value" : "nil"); });
    // The list got is global, so that the next chunk can read it. The number key has h twice,
    // which gives 1.5 two times; after one removal 'x' comes once. The text key then adds nil and
    // true, which makes five entries.
    lua.DoString(
        "got = {}\n"
        "local function h(p) got[#got + 1] = type(p) .. ':' .. tostring(p) end\n"
        "events:RegisterEvent(5, h)\n"
        "events:RegisterEvent(5, h)\n"
        "events:RegisterEvent('5', h)\n"
        "events:DispatchEvent(5, 1.5)\n"  // h twice
        "events:UnregisterEvent(5, h)\n"  // the same function: one registration goes
        "events:DispatchEvent(5, 'x')\n"
        "events:DispatchEvent('5', nil)\n"
        "events:UnregisterEvent('5', function() end)\n"  // another function: nothing removed
        "events:DispatchEvent('5', true)\n"
        "assert(events.IsMainThread)\n",
        "events");
    // The joined list serves as the assert message, so a mismatch shows what did arrive.
    lua.DoString(
        "local want = {'number:1.5', 'number:1.5', 'string:x', 'nil:nil', 'boolean:true'}\n"
        "assert(#got == #want, table.concat(got, ','))\n"
        "for i = 1, #want do assert(got[i] == want[i], table.concat(got, ',')) end\n",
        "check");
    EXPECT_EQ(host, (std::vector<std::string>{"nil", "value"}));

    // A host-dispatched parameter reaches a script handler converted.
    lua.DoString("seen = nil events:RegisterEvent('bytes', function(p) seen = p end)", "reg");
    // A vector of bytes reaches the script as a string, here 'ok'.
    events.DispatchEvent("bytes", std::vector<uint8_t>{'o', 'k'});
    lua.DoString("assert(seen == 'ok')", "bytes");

    events.Clear();
    // A table is neither a number nor a text key, and 42 is not a function. Both are refused with
    // a Lua error, which leaves DoString as an exception.
    EXPECT_THROW(lua.DoString("events:RegisterEvent({}, print)", "bad key"), binding::LuaError);
    EXPECT_THROW(lua.DoString("events:RegisterEvent(1, 42)", "bad handler"), binding::LuaError);
}

TEST_F(LuaWrappersTest, AScriptHandlerErrorEndsTheDispatch) {
    lua.DoString("events:RegisterEvent(1, function() error('handler broke') end)", "reg");
    // Caught by hand instead of with EXPECT_THROW, because the message is checked too. It is
    // searched and not compared whole, since Lua puts the position in front of an error text.
    try {
        events.DispatchEvent(1, {});
        FAIL() << "no error";
    } catch (const binding::LuaError& e) {
        EXPECT_NE(std::string(e.what()).find("handler broke"), std::string::npos);
    }
}

// Runs frames of the job manager (its per-frame callback) until the script's condition holds.
bool FramesUntil(binding::LuaState& lua, core::ThreadManager& jobs, const std::string& condition) {
    // The condition is compiled once into the global function cond and then called after each
    // frame. A result that is missing counts as not yet true.
    lua.DoString("function cond() return " + condition + " end", "cond");
    // At most 5000 rounds with a pause of 1 ms, so a condition that never holds fails after some
    // seconds instead of hanging the test.
    for (int i = 0; i < 5000; ++i) {
        jobs.Update();
        if (lua.CallResult<bool>("cond").value_or(false)) return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

// Waits until the job has left the manager's table (its thread has ended its work).
bool Ended(core::ThreadManager& jobs, int32_t id) {
    // A record can be finished before its thread has ended, as after a cancel, so the table is
    // polled and not the record.
    for (int i = 0; i < 5000 && jobs.FindJob(id); ++i) std::this_thread::sleep_for(1ms);
    return jobs.FindJob(id) == nullptr;
}

TEST_F(LuaWrappersTest, AScriptsJobRunsItsFunctionOnTheMainThreadAtAFrame) {
    // The function given to Lua must be a plain function pointer, so its lambda can capture
    // nothing. A static variable can be used without a capture; it is set anew on each run.
    static std::thread::id main;
    main = std::this_thread::get_id();
    lua_pushcfunction(lua.L(), [](lua_State* L) {
        lua_pushboolean(L, std::this_thread::get_id() == main);
        return 1;
    });
    lua_setglobal(lua.L(), "isMain");
    lua.DoString("job = jobs:SetJob(function() count = (count or 0) + 1 onMain = isMain() end)", "start");
    // Nothing runs before a frame: the job's thread waits for the main thread.
    std::this_thread::sleep_for(20ms);
    // An unfinished job answers true to MoveNext, which is what a waiting routine goes by.
    lua.DoString("assert(count == nil and not job.finished and job:MoveNext())", "waiting");
    ASSERT_TRUE(FramesUntil(lua, jobs, "count ~= nil"));
    // The count is raised inside the script function, before the job has stored its outcome. Only
    // when the job has left the table can the record be read as final.
    ASSERT_TRUE(Ended(jobs, 0));
    lua.DoString(R"(
        assert(count == 1 and onMain == true)
        assert(job.finished and not job.canceled and job.error == nil and job.Current == nil and job.JobID == 0)
    )",
                 "finished");
    // One more frame, to show that the function is not run again.
    jobs.Update();
    lua.DoString("assert(count == 1)", "once");

    EXPECT_THROW(lua.DoString("jobs:SetJob(42)", "bad"), binding::LuaError);
    // The finished job took id 0. Reading 1 here shows that the refused call used up no id.
    EXPECT_EQ(jobs.NextThreadJobID(), 1);  // no job was started for it
}

TEST_F(LuaWrappersTest, AScriptsJobFailsWithItsFunctionsError) {
    lua.DoString("job = jobs:SetJob(function() error('no luck here') end)", "start");
    ASSERT_TRUE(FramesUntil(lua, jobs, "job.finished"));
    // The last argument of find turns patterns off, so the text is matched as it stands, after the
    // position that Lua puts in front.
    lua.DoString(
        "assert(job.error:find('no luck here', 1, true) and not job.canceled and job.Current == nil, "
        "job.error)",
        "failed");
}

TEST_F(LuaWrappersTest, AScriptsJobCancelledBeforeItsFrameNeverRuns) {
    // Cancelled in the same chunk, before any frame, so the function cannot have started. The
    // frames that follow would run it if it were still waiting.
    lua.DoString("job = jobs:SetJob(function() ran = true end) job:Cancel()", "start");
    ASSERT_TRUE(Ended(jobs, 0));
    for (int i = 0; i < 3; ++i) jobs.Update();
    lua.DoString("assert(ran == nil and job.finished and job.canceled and job.error == nil)", "cancelled");

    // A job still waiting for its frame when the manager goes is cancelled without running.
    {
        // Destroyed at the end of the block, which cancels its job. The script keeps the record in
        // late and can still read it afterwards.
        core::ThreadManager other;
        lua.SetGlobal("other", &other);
        lua.DoString("late = other:SetJob(function() ran = true end)", "late");
        std::this_thread::sleep_for(5ms);
    }
    lua.DoString("assert(ran == nil and late.canceled)", "destroyed");
}

TEST_F(LuaWrappersTest, ScriptsReadAndFillJobRecords) {
    // A record made by New has no thread behind it, so the script sets each state itself. Reset
    // makes it unfinished and empties its result before the error is tried. Each read of
    // NextThreadJobID hands out an id, so two reads in one assert give 0 and 1.
    lua.DoString(
        "local j = LuaFramework.ThreadJob.New(3)\n"
        "assert(j.JobID == 3 and not j.finished and j:MoveNext() and j.error == nil)\n"
        "j:SetResult('r')\n"
        "assert(j.finished and not j:MoveNext() and j.Current == 'r')\n"
        "j:Reset() assert(not j.finished and j.Current == nil)\n"
        "j:SetError('bad') assert(j.finished and j.error:find('bad'))\n"
        "j:Cancel() assert(j.canceled)\n"
        "assert(jobs.NextThreadJobID == 0 and jobs.NextThreadJobID == 1)\n",
        "record");
}

TEST_F(LuaWrappersTest, ThreadedJobResultsReachTheScripts) {
    // This work is a host function and waits for no frame, so polling the record is enough and
    // Update is not called.
    auto job = jobs.SetJob([] { return std::string("from the job"); });
    for (int i = 0; i < 10000 && job->MoveNext(); ++i) std::this_thread::sleep_for(1ms);
    ASSERT_FALSE(job->MoveNext());
    lua.SetGlobal("job", job);
    lua.DoString("assert(job.finished and job.Current == 'from the job' and job.JobID == 0)", "result");

    // A script may also complete a running job by id through the callbacks.
    auto waiting = jobs.SetJob([](std::stop_token st) {
        while (!st.stop_requested()) std::this_thread::sleep_for(1ms);
    });
    lua.SetGlobal("waiting", waiting);
    lua.DoString("jobs:OnErrorCallback(waiting.JobID, 'given up') assert(waiting.error:find('given up'))",
                 "err");
    // The loop of the work ends only on a stop request, and this gives it one.
    waiting->Cancel();
}

// The messages a script gets for wrong arguments and a wrong object, as the scripts have always seen
// them. Setters run from the class's __newindex, so their messages carry no line.
TEST_F(LuaWrappersTest, WrongArgumentsGiveTheArgumentErrors) {
    // A script statement and the whole error message it must give.
    struct Case {
        const char* call;
        const char* message;
    };
    // "s:1:" is the chunk name and the line. In a call with a colon Lua does not count the object,
    // so 'x' is argument 1; in a call with a dot the object itself is argument 1. 2^40 is a number
    // but does not fit the 32-bit id, hence the separate message about the range.
    const Case cases[] = {
        {"jobs:OnJobCancel('x')", "s:1: bad argument #1 to 'OnJobCancel' (number expected, got string)"},
        {"jobs.OnJobCancel(events, 1)",
         "s:1: bad argument #1 to 'OnJobCancel' (LuaFramework.ThreadManager expected, got "
         "LuaFramework.EventManager)"},
        // A nil object is refused (it used to be called as a null object).
        {"jobs.OnJobCancel(nil, 1)",
         "s:1: bad argument #1 to 'OnJobCancel' (LuaFramework.ThreadManager expected, got nil)"},
        {"LuaFramework.ThreadJob.New(1).Cancel()",
         "s:1: bad argument #1 to 'Cancel' (LuaFramework.ThreadJob expected, got no value)"},
        {"LuaFramework.ThreadJob.New({})", "s:1: bad argument #1 to 'New' (number expected, got table)"},
        {"LuaFramework.ThreadJob.New(2^40)",
         "s:1: bad argument #1 to 'New' (integer in range expected, got number)"},
        {"LuaFramework.ThreadJob.New(1).Cancel(jobs)",
         "s:1: bad argument #1 to 'Cancel' (LuaFramework.ThreadJob expected, got "
         "LuaFramework.ThreadManager)"},
        {"events.Clear(5)",
         "s:1: bad argument #1 to 'Clear' (LuaFramework.EventManager expected, got number)"},
        {"MessageStruct.New(1).e = 'x'", "bad argument #2 to '?' (number expected, got string)"},
    };
    // Needed only by the last case, which sets a field of a MessageStruct.
    core::RegisterMessageStructWrappers(lua.L());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Runs the call protected and leaves 'none' or the error text in the global message. The =
        // in the chunk name makes Lua show the name as it is, without the quoting it gives to
        // source text.
        lua.DoString(
            std::string("local ok, e = pcall(function() ") + c.call + " end) message = ok and 'none' or e",
            "=s");
        EXPECT_EQ(lua.GetGlobal<std::string>("message").value_or("?"), c.message);
    }
}

}  // namespace
