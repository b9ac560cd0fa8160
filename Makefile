# `make run`: the main job on the built-in sample data. `make test`: every test.
# Each target installs what is missing, configures, builds and runs.
SHELL := /bin/bash
NPROC := $(shell nproc)
# One test more than the cores: a few tests wait on the real clock (the demo's drive), and the spare
# slot keeps the cores busy meanwhile (measured on two cores: 304 s against 362 s; a second spare
# slot gained nothing).
TEST_JOBS := $(shell echo $$(( $(NPROC) + 1 )))
CMAKE_GEN := -G Ninja
export CCACHE_MAXSIZE ?= 20G
FUZZ_SECONDS ?= 600
FUZZ_TARGETS ?=

.PHONY: run test test-stress test-sanitize test-asan test-tsan fuzz-configure fuzz-smoke fuzz bench deps configure

deps:
	@scripts/install-deps

configure: deps
	cmake -S . -B build $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo

# `make run` prints one line per phase (packages, configuring, building, sample data, registering), with
# each phase's output in build/*.log shown only when it fails, then runs the demo: qvhost's trip on the
# sample data.
# The exit status is the demo's. `make run NPROC=2` builds two at a time.
run:
	@scripts/run build $(NPROC)

test: configure
	cmake --build build -j$(NPROC)
	ctest --test-dir build --output-on-failure -j$(TEST_JOBS)

# A load test of the threaded tests (not part of `test` or CI): three copies per core at once, 15 rounds.
test-stress: configure
	cmake --build build -j$(NPROC)
	scripts/test-stress build 15 3 30

test-sanitize: test-asan test-tsan

# The sanitizer builds use clang: it compiles them in about two thirds of gcc's time, and its checks leave
# far fewer relocations for each test process to apply at start. The address build also has the fuzz
# build's instrumentation, so that `make fuzz-smoke` after it finds its objects in the compile cache (see
# cmake/QuorvelBuild.cmake).
test-asan: deps
	CC=clang CXX=clang++ cmake -S . -B build-asan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  "-DQUORVEL_SANITIZE=address;undefined" -DQUORVEL_BENCH=OFF
	cmake --build build-asan -j$(NPROC)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir build-asan --output-on-failure -j$(TEST_JOBS) -L 'unit|threads'

test-tsan: deps
	CC=clang CXX=clang++ cmake -S . -B build-tsan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQUORVEL_SANITIZE=thread -DQUORVEL_BENCH=OFF
	cmake --build build-tsan -j$(NPROC) --target quorvel_tests
	TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -j$(NPROC) -L threads

fuzz-configure: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQUORVEL_FUZZ=ON -DQUORVEL_BENCH=OFF
	cmake --build build-fuzz -j$(NPROC) --target $(if $(strip $(FUZZ_TARGETS)),$(addprefix fuzz_,$(FUZZ_TARGETS)),quorvel_fuzzers)

fuzz-smoke: fuzz-configure
	scripts/fuzz-run smoke build-fuzz

# FUZZ_TARGETS="gps_nmea gps_sirf" builds and runs only those (default: all), as many at once as there
# are cores.
fuzz: fuzz-configure
	FUZZ_TARGETS="$(FUZZ_TARGETS)" scripts/fuzz-run long build-fuzz $(FUZZ_SECONDS)

bench: configure
	cmake --build build -j$(NPROC)
	scripts/bench build
