-- The minimal game's start file: the start-up state runs it, then calls Main.

-- The demo's game server (vtool server) on loopback, at the port in DEMO_SERVER_PORT (47001 without it).
local host, port = "127.0.0.1", tonumber(os.getenv("DEMO_SERVER_PORT")) or 47001

function Main()
    print("Minimal: Main runs")
    local network = LuaFramework.AppFacade.Instance.networkManager
    local channel = network:CreateChannel(host, port, "server")
    channel.OnConnectFinish = function(ok)
        print("Minimal: connection to " .. host .. " port " .. port .. (ok and " made" or " failed"))
        if ok then
            -- userID, msgID, roomID, requestID, sessionID, flag, sequence, apkVersion, resVersion,
            -- dataVersion, data
            channel:Send(1, 100, 0, 1, "minimal", 0, 1, 1, 1, 1, "hello")
        end
    end
    channel.OnRevData = function(userID, msgID, roomID, requestID, sequence, flag, apkVersion, resVersion,
                                 dataVersion, sessionID, data)
        print("Minimal: the server answered message " .. msgID .. ": " .. data)
        network:Close("server")
    end
    network:Connect(host, port, "server")
end
