# make run: build and run the client on the demo data. make test: the whole suite.
JOBS ?= $(shell nproc)

.PHONY: all bootstrap build run screenshot test test-asan test-tsan fuzz-smoke bench clean

all: build

bootstrap:
	@scripts/bootstrap

build: bootstrap
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)

# The demo's game server (vtool server, loopback only) runs beside the client and stops with it
# (scripts/run-demo). The demo's scripts take the server's port from DEMO_SERVER_PORT when they run, so
# the build keeps no port. RUN_ARGS are further options for vandrel: make run RUN_ARGS='--render gles'.
DEMO_SERVER_PORT ?= 47001
export DEMO_SERVER_PORT

run: build
	cmake --build --preset default --target demo -j $(JOBS)
	scripts/run-demo $(RUN_ARGS)

# The demo's start scene replayed on OpenGL ES (Mesa's software rasteriser): frame 30 as a PNG in
# build/demo/shots/. It takes its own free port and its own persistent folder (a fresh copy of the first
# container), so it runs beside make run.
SHOT_FRAMES ?= 30
SHOT_PERSISTENT = build/demo/screenshot-persistent

screenshot: build
	cmake --build --preset default --target demo -j $(JOBS)
	rm -rf build/demo/shots $(SHOT_PERSISTENT)
	mkdir -p $(SHOT_PERSISTENT)
	cp build/demo/persistent/android_0.vq5 $(SHOT_PERSISTENT)/
	DEMO_SERVER_PORT=0 DEMO_SERVER_LOG=build/demo/screenshot-server.log scripts/run-demo \
	  --persistent $(SHOT_PERSISTENT) --render gles --screenshot build/demo/shots \
	  --screenshot-every $(SHOT_FRAMES) --frames $(SHOT_FRAMES) --fps 1000 >build/demo/screenshot.log; \
	status=$$?; ls build/demo/shots; exit $$status

test: build
	scripts/check-layers
	ctest --preset default -j $(JOBS)

test-asan: bootstrap
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

test-tsan: bootstrap
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan -j $(JOBS)

fuzz-smoke: bootstrap
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	scripts/fuzz-smoke build-fuzz/bin

# Every benchmark program, then one table of the ratios they report beside their aims.
bench: build
	@rm -f build/bench.txt; for b in build/bin/bench_*; do echo "== $$b" | tee -a build/bench.txt; $$b | tee -a build/bench.txt; done
	@scripts/bench-table build/bench.txt

clean:
	rm -rf build build-asan build-tsan build-fuzz
