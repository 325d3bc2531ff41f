-- The demo's start file: the start-up state runs it, then calls Main.

function Main()
    print("Main: the demo's scripts are running, BundleID " .. tostring(BundleID))
    print("Main: " .. HotFix.Greet("the demo"))
    coroutine.start(function()
        coroutine.step(1)
        print("Main: a waiting coroutine resumed one frame later")
    end)
end
