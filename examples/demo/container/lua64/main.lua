-- The demo's start file: the start-up state runs it, then calls Main.

function Main()
    print("Main: the demo's scripts are running, BundleID " .. tostring(BundleID))
    -- The render scene (camera, ground, boxes and lamps) is the scene "demo" of the bundle
    -- render/demo.orvex.orvex3d, loaded beside the start scene.
    LuaFramework.AppFacade.Instance.resourceManager:LoadScene("render/demo", true)
    print("Main: " .. HotFix.Greet("the demo"))
    coroutine.start(function()
        coroutine.step(1)
        print("Main: a waiting coroutine resumed one frame later")
    end)
    TalkToGameServer()
end

-- The demo's game server: vtool server, which make run starts on loopback beside the client, on the
-- port that demo_server names.
function TalkToGameServer()
    local server = require("demo_server")
    local network = LuaFramework.AppFacade.Instance.networkManager
    local channel = network:CreateChannel(server.host, server.port, "demo")
    channel.OnConnectFinish = function(ok)
        print("Main: game server connection " .. (ok and "made" or "failed"))
        if ok then
            -- UserID, MsgID, RoomID, RequestID, SessionID, flag, sequence, apkVersion, resVersion, dataVersion, data
            channel:Send(1, 100, 0, 1, "demo-session", 0, 1, 1, 1, 1, "hello, game server")
        end
    end
    channel.OnRevData = function(userID, msgID, roomID, requestID, sequence, flag, apkVersion, resVersion,
                                 dataVersion, sessionID, data)
        print("Main: game server replied to message " .. msgID .. " of " .. sessionID .. ": " .. data)
        network:Close("demo")
    end
    channel.OnDisconnect = function()
        print("Main: game server connection lost")
    end
    network:Connect(server.host, server.port, "demo")
end
