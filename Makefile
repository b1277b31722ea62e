# Thin wrapper around the CMake build.
BUILD      ?= build
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=

# Debian 12 packages the build, the tests and the tools need.
DEPS_BUILD := cmake make g++ pkg-config libncurses-dev libcairo2-dev libfontconfig-dev libfreetype-dev fonts-urw-base35 fonts-liberation libcups2-dev
# cups: the scheduler, its socket backend and filters for the tests against a private cupsd.
DEPS_TEST  := libgtest-dev libgmock-dev libvterm-dev poppler-utils cups cups-daemon cups-client cups-filters
DEPS_FUZZ  := clang libclang-rt-14-dev
DEPS_BENCH := libbenchmark-dev

.PHONY: all build test run deps deps-test deps-fuzz deps-bench sanitize fuzz bench clean

all: build

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_ARGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

test: deps-test build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run: build
	@./tools/run-example.sh $(BUILD)

sanitize: deps-test
	@$(MAKE) --no-print-directory test BUILD=build-sanitize CMAKE_ARGS="-DENVELOPE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug"

FUZZ_SECONDS ?= 60
FUZZ_BUILD   ?= build-fuzz

fuzz: deps-fuzz
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DENVELOPE_FUZZ=ON -DENVELOPE_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@./tools/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Micro-benchmarks and whole-program measures against their floors: one table of budgets.
bench: deps-bench
	@cmake -S . -B build-bench -DENVELOPE_BENCH=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build-bench -j $(JOBS) --target envelope_bench >build-bench/build.log 2>&1 || { cat build-bench/build.log; exit 1; }
	@./build-bench/bench/envelope_bench

deps:
	@./tools/install-deps.sh $(DEPS_BUILD)

deps-test:
	@./tools/install-deps.sh $(DEPS_BUILD) $(DEPS_TEST)

deps-fuzz:
	@./tools/install-deps.sh $(DEPS_BUILD) $(DEPS_FUZZ)

deps-bench:
	@./tools/install-deps.sh $(DEPS_BUILD) $(DEPS_TEST) $(DEPS_BENCH)

clean:
	rm -rf build build-sanitize build-fuzz build-bench
