-- The binding layer's Lua side, built into the client and run once when the state starts.
--
-- Waiting coroutines: coroutine.wait(seconds) and coroutine.step(frames) suspend the running
-- coroutine; the host resumes it from a frame-stepped routine of its runner component.

local native = require "binding.coroutine_native"
local create, resume, running, yield = coroutine.create, coroutine.resume, coroutine.running, coroutine.yield

-- Starts f as a coroutine with the arguments; its first step runs at once. An error in that step is
-- raised to the caller with the coroutine's traceback.
function coroutine.start(f, ...)
    local co = create(f)
    local ok, err = resume(co, ...)
    if not ok then
        error(debug.traceback(co, tostring(err)), 0)
    end
    return co
end

local function current(co)
    co = co or running()
    if not co then
        error("not inside a coroutine", 3)
    end
    return co
end

-- Suspends the coroutine for the given seconds of scaled game time (at least one frame).
function coroutine.wait(seconds, co)
    native.resumeAfter(current(co), seconds or 0, 0)
    return yield()
end

-- Suspends the coroutine for the given number of frames (one when omitted).
function coroutine.step(frames, co)
    native.resumeAfter(current(co), 0, frames or 1)
    return yield()
end

-- Cancels a coroutine's pending wait; it is never resumed.
function coroutine.stop(co)
    native.stop(co)
end
