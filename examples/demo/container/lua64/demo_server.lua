-- Where the demo's game server listens: on loopback, at the port in DEMO_SERVER_PORT, which make run
-- (scripts/run-demo) sets to the port it starts the server on; without it, at port 47001.
return {host = "127.0.0.1", port = tonumber(os.getenv("DEMO_SERVER_PORT")) or 47001}
