// Script wrappers of ThreadManager and ThreadJob. The Lua state belongs to the main thread, so a script's
// function handed to SetJob never runs on the job's thread: the job hands the call to the main thread,
// which runs it at its next frame, and waits for it; the function's error becomes the job's error.
#include "core/thread_manager_lua.h"

#include <stdexcept>
#include <string>

#include "binding/lua_ref.h"
#include "binding/lua_registrar.h"
#include "binding/lua_stack.h"
#include "core/script_value.h"
#include "core/thread_manager.h"

namespace core {
namespace {

using binding::CheckArgs;
using binding::Push;
using Jobs = binding::Self<ThreadManager>;
using Job = binding::Self<ThreadJob>;

// The job's function: nil is refused like any other value.
binding::LuaFunction CheckFunction(lua_State* L, int idx) {
    // lua_isfunction accepts Lua and C functions alike, but not a table that is callable through
    // its metatable.
    if (!lua_isfunction(L, idx)) binding::RaiseArgError(L, idx, "function");
    return binding::Check<binding::LuaFunction>(L, idx);
}

// The job's own work is only to hand fn over and wait. An error in fn is rethrown on the job's
// thread by CallOnMainThread, and RunJob passes it to the record; on success the work returns
// nothing, so the job finishes with an empty result.
int SetJob(lua_State* L) {
    auto [self, fn] = CheckArgs<Jobs, binding::Via<&CheckFunction>>(L);
    // The manager outlives the job: destroying it cancels the job and waits for its thread.
    Push(L, self->SetJob([self = self, fn = fn](std::stop_token stop) {
        // A stop that arrives before the main thread starts the call makes this return without
        // running fn; RunJob then sees the stop and ends the job as cancelled.
        self->CallOnMainThread([fn] { fn.Call(); }, stop);
    }));
    return 1;
}
// Goes through the manager's table, so an id that is unknown or already ended changes nothing. The
// job's thread is not stopped by this; what it delivers later finds no record and is dropped.
int OnResultCallback(lua_State* L) {
    auto [self, id, result] = CheckArgs<Jobs, int32_t, binding::Object>(L);
    self->OnResultCallback(id, FromScriptValue(result));
    return 0;
}
int OnErrorCallback(lua_State* L) {
    auto [self, id, message] = CheckArgs<Jobs, int32_t, std::string>(L);
    // A script can give only text while the record keeps an exception_ptr, so the message is
    // wrapped in a runtime_error.
    self->OnErrorCallback(id, std::make_exception_ptr(std::runtime_error(message)));
    return 0;
}

// Acts on the record itself and leaves the manager's table alone, so a running job stays listed
// there until its thread ends it.
int JobSetResult(lua_State* L) {
    auto [job, result] = CheckArgs<Job, binding::Object>(L);
    job->SetResult(FromScriptValue(result));
    return 0;
}
int JobSetError(lua_State* L) {
    auto [job, message] = CheckArgs<Job, std::string>(L);
    job->SetError(std::make_exception_ptr(std::runtime_error(message)));
    return 0;
}
// The error's text, or nil.
int JobError(lua_State* L) {
    auto e = binding::CheckSelf<ThreadJob>(L)->error();
    if (e)
        Push(L, DescribeJobError(e));
    else
        lua_pushnil(L);
    return 1;
}
int JobCurrent(lua_State* L) {
    // The result is held in a C++ form; ToScriptValue converts it back, the reverse of
    // FromScriptValue in JobSetResult.
    Push(L, ToScriptValue(binding::CheckSelf<ThreadJob>(L)->Current()));
    return 1;
}

}  // namespace

// Descriptions for the script API reference.
using Doc = binding::LuaApiMemberDoc;
// The member names match those registered below and have to be kept in step with them. Members
// with a hand-written wrapper spell out their signature here through Doc::Method or Doc::Property;
// those bound straight from a C++ member give only a description.
const binding::LuaApiClassDoc kThreadManagerDocs[] = {
    {"LuaFramework.ThreadManager",
     "Runs background jobs, each on a thread of its own, and hands back a ThreadJob to poll or wait on.",
     {
         Doc::Method(
             "SetJob", "(work: function) -> LuaFramework.ThreadJob",
             "Starts a job that calls the function on the main thread at the next frame (the Lua state "
             "belongs to the main thread) and ends with it; its error becomes the job's error."),
         Doc::Method("OnResultCallback", "(jobID: integer, result: any)",
                     "Ends the running job with the id with the result."),
         Doc::Method("OnErrorCallback", "(jobID: integer, message: string)",
                     "Ends the running job with the id with an error of the message."),
         {"OnJobCancel", "Forgets the running job with the id."},
         {"NextThreadJobID", "The next job id; each read advances it."},
     }},
    {"LuaFramework.ThreadJob",
     "The record of one background job: its result or error, and whether it has finished or was "
     "cancelled. A routine can wait on it (MoveNext is true while it runs).",
     {
         {"New", "A record with the id and no thread."},
         Doc::Method("SetResult", "(result: any)", "Stores the result and marks the job finished."),
         Doc::Method("SetError", "(message: string)",
                     "Stores an error of the message and marks the job finished."),
         {"Cancel", "Marks the job finished and cancelled and asks its thread to stop."},
         {"MoveNext", "True while the job has not finished."},
         {"Reset", "Makes the record unfinished again, without a result."},
         {"finished", "Whether the job has ended (with a result, an error, or cancelled)."},
         {"canceled", "Whether the job was cancelled."},
         {"JobID", "Its id, counted from 0 per manager."},
         Doc::Property("error", "string?", "The error that ended the job (its type and message), or nil."),
         Doc::Property("Current", "any", "The result; nil while none is set."),
     }},
};

void RegisterThreadManagerWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.Docs(kThreadManagerDocs);
    r.BeginModule("LuaFramework");
    r.BeginClass<ThreadManager, core::Manager>("ThreadManager");
    // These three have wrappers of their own because their arguments need converting: a function,
    // a value of any type and an error text. OnJobCancel takes a plain integer and is bound
    // directly.
    r.RegFunction("SetJob", SetJob);
    r.RegFunction("OnResultCallback", OnResultCallback);
    r.RegFunction("OnErrorCallback", OnErrorCallback);
    r.Method<&ThreadManager::OnJobCancel>("OnJobCancel");
    // A property whose read changes state: two reads in a row give, say, 4 and then 5, and no
    // later job gets either number.
    r.Property<&ThreadManager::NextThreadJobID>("NextThreadJobID");
    r.EndClass();

    r.BeginClass<ThreadJob>("ThreadJob");
    // A record made by a script enters no manager's table, so FindJob and the callbacks by id do
    // not reach it, even when its number equals that of a running job.
    r.Constructor<ThreadJob, int32_t>("New");
    r.RegFunction("SetResult", JobSetResult);
    r.RegFunction("SetError", JobSetError);
    r.Method<&ThreadJob::Cancel>("Cancel");
    r.Method<&ThreadJob::MoveNext>("MoveNext");
    r.Method<&ThreadJob::Reset>("Reset");
    r.Property<&ThreadJob::finished>("finished");
    r.Property<&ThreadJob::canceled>("canceled");
    r.Property<&ThreadJob::JobID>("JobID");
    // Neither variable is given a setter; scripts change them through SetError and SetResult.
    r.RegVar("error", JobError, nullptr);
    r.RegVar("Current", JobCurrent, nullptr);
    r.EndClass();
    r.EndModule();
}

}  // namespace core
