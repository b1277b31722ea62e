# Thin wrapper around the CMake build.
BUILD      ?= build
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=
PREFIX     ?= /usr/local
# No "Entering directory" lines from the makes that cmake --build starts.
MAKEFLAGS  += --no-print-directory
# INSTALL_DEPS=no leaves out the apt-get step of every target, for a machine one does not
# administer where the packages are already there: CMake then names whatever it cannot find.
INSTALL_DEPS ?= yes
install_deps = $(if $(filter no,$(INSTALL_DEPS)),true,./tools/install-deps.sh $(1))

# Debian 12 packages the build, the tests and the tools need.
DEPS_BUILD := cmake make g++ pkg-config libncurses-dev libcairo2-dev libfontconfig-dev libfreetype-dev fonts-urw-base35 fonts-liberation libcups2-dev libchafa-dev zlib1g-dev
# cups: the scheduler, its socket backend and filters for the tests against a private cupsd;
# tmux, screen and the terminfo entries of other terminals for the tests of the screen on them;
# ippeveprinter (cups-ipp-utils) as a driverless printer, announced by a private avahi-daemon on
# a private dbus-daemon.
DEPS_TEST  := libgtest-dev libgmock-dev libvterm-dev poppler-utils cups cups-daemon cups-client cups-filters tmux screen ncurses-term kitty-terminfo cups-ipp-utils avahi-daemon dbus-daemon
DEPS_FUZZ  := clang libclang-rt-14-dev
DEPS_BENCH := libbenchmark-dev
DEPS_PACKAGE := dpkg-dev file lintian  # dpkg-shlibdeps; file finds the ELF files for it; lintian checks the .deb
DEPS_MAN   := mandoc

.PHONY: all build test unit-test run install uninstall package deps deps-test deps-fuzz deps-bench deps-package sanitize fuzz bench clean

# The program alone needs only DEPS_BUILD; the tests are configured and built by `make test`.
# Both use the same build directory, so build/envelope is the program either way.
configure = cmake -S . -B $(BUILD) -DENVELOPE_TESTS=$(1) $(CMAKE_ARGS) >/dev/null

all: build

build: deps
	@$(call configure,OFF)
	@cmake --build $(BUILD) -j $(JOBS)

test: deps-test
	@$(call configure,ON)
	@cmake --build $(BUILD) -j $(JOBS)
	@./tools/run-tests.sh $(BUILD) $(JOBS)

# The unit tests alone (the tests labelled "unit"): no program is run, no scheduler started.
unit-test: deps-test
	@$(call configure,ON)
	@cmake --build $(BUILD) -j $(JOBS) --target unit_tests
	@./tools/run-tests.sh $(BUILD) $(JOBS) -L unit

# Every program (envelope, envelope-preview, envelope-merge and the modules), then envelope in
# examples/.
run: deps
	@$(call configure,OFF)
	@cmake --build $(BUILD) -j $(JOBS)
	@./tools/run-example.sh $(BUILD)

# PREFIX=/usr/local by default; DESTDIR is honoured.
install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# Removes exactly what `make install` puts there, with the same PREFIX and DESTDIR.
uninstall: build
	@DESTDIR="$(DESTDIR)" ./tools/uninstall.sh $(BUILD) "$(PREFIX)"

# A Debian package, build/envelope_VERSION_ARCH.deb, its dependencies from dpkg-shlibdeps.
package: build deps-package
	@cd $(BUILD) && cpack -G DEB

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
	@$(call install_deps,$(DEPS_BUILD))

deps-test:
	@$(call install_deps,$(DEPS_BUILD) $(DEPS_TEST) $(DEPS_PACKAGE) $(DEPS_MAN))

deps-fuzz:
	@$(call install_deps,$(DEPS_BUILD) $(DEPS_FUZZ))

deps-bench:
	@$(call install_deps,$(DEPS_BUILD) $(DEPS_TEST) $(DEPS_BENCH))

deps-package:
	@$(call install_deps,$(DEPS_PACKAGE))

clean:
	rm -rf build build-sanitize build-fuzz build-bench
