# make run: install what is missing, build the window, velmora-run and the substitute device libraries,
# start the window with the substitutes.
# make test: the whole build (test runners and benches too), then every test.
# make test-windows: cross-builds the Qt-free core for 64- and 32-bit Windows and runs the tests of
# both, the 64-bit ones under wine64 and the 32-bit ones under wine32 (in qemu's i386 emulation).
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_TIME ?= 60
WIN64_BUILD ?= build-win64
WIN32_BUILD ?= build-win32
JOBS ?= $(shell nproc)
# Extra configure options for every build, e.g. CMAKE_FLAGS=-DVELMORA_WERROR=ON (CI).
CMAKE_FLAGS ?=
PACKAGES := cmake ninja-build g++ qt6-base-dev libgtest-dev libgmock-dev \
            xvfb xauth fonts-wine iputils-ping clang libclang-rt-14-dev locales nlohmann-json3-dev \
            libcli11-dev libssl-dev libsqlite3-dev libpq-dev postgresql libjs-chart.js chromium \
            zlib1g-dev default-jre-headless libhdrhistogram-java
# GoogleTest for Windows is built from the sources that the googletest package ships.
# wine32 is a package of the i386 architecture, which the install adds to dpkg when it is missing.
# The 32-bit tests run under qemu's i386 emulation in a namespace of their own (tools/i386-namespace,
# which needs util-linux's unshare and iproute2); tools/install-qemu-i386 installs a qemu that can.
WINDOWS_PACKAGES := cmake ninja-build python3 googletest nlohmann-json3-dev libcli11-dev libz-mingw-w64-dev g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix \
                    wine64 wine32:i386 iproute2
GTEST_SOURCES := /usr/src/googletest

.PHONY: all deps deps-windows build run test test-asan test-windows fuzz fuzz-replay bench check-format clean

all: build

# Installs only the packages that are missing; apt-get update runs once, and only then.
deps: PACKAGES_WANTED = $(PACKAGES)
deps-windows: PACKAGES_WANTED = $(WINDOWS_PACKAGES)
deps deps-windows:
	@missing=$$(for p in $(PACKAGES_WANTED); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed$$' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  if [ "$$(id -u)" -eq 0 ]; then SUDO=; else SUDO=sudo; fi; \
	  if echo "$$missing" | grep -q ':i386' && [ "$$(dpkg --print-architecture)" != i386 ] && \
	     ! dpkg --print-foreign-architectures | grep -qx i386; then \
	    $$SUDO dpkg --add-architecture i386 || exit 1; \
	  fi; \
	  $$SUDO apt-get update -q && \
	  DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -q $$missing </dev/null; \
	fi
	@[ $@ != deps-windows ] || tools/install-qemu-i386

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j$(JOBS)

# Only the window, velmora-run and the substitute device libraries: the window does not wait for the
# test runners and the benches to build.
RUN_TARGETS := velmora velmora-run zarusb zarethw zarwdm
run: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j$(JOBS) --target $(RUN_TARGETS)
	LD_LIBRARY_PATH=$(CURDIR)/$(BUILD)/sim $(BUILD)/app/velmora

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

# The sanitizer build compiles each test file alone: a file that misses an include of its own fails there.
# A driver's crash is what --isolate reports: the sanitizer leaves SIGSEGV to the system (handle_segv=0),
# so that the crashing substitute ends its process by the signal, as it does in a user's build.
test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DVELMORA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DVELMORA_UNITY=OFF $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	LD_LIBRARY_PATH=$(CURDIR)/$(ASAN_BUILD)/sim ASAN_OPTIONS=detect_leaks=0:handle_segv=0 ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$(JOBS)

# Fuzzes each target for FUZZ_TIME seconds from the stored corpus; findings go to $(FUZZ_BUILD)/artifacts.
fuzz: $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j$(JOBS)
	@for t in fuzz_floattext:64 fuzz_passcount:64 fuzz_ticktext:64 fuzz_exportreader:65536 fuzz_historyfolder:65536; do \
	  n=$${t%%:*}; mkdir -p $(FUZZ_BUILD)/work/$$n $(FUZZ_BUILD)/artifacts fuzz/corpus/$$n; \
	  $(FUZZ_BUILD)/$$n -max_total_time=$(FUZZ_TIME) -max_len=$${t#*:} -artifact_prefix=$(FUZZ_BUILD)/artifacts/ \
	    $(FUZZ_BUILD)/work/$$n fuzz/corpus/$$n fuzz/seeds/$$n || exit 1; done

# Replays the stored corpus and seeds once: a quick regression check.
fuzz-replay: $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j$(JOBS)
	@for t in fuzz_floattext fuzz_passcount fuzz_ticktext fuzz_exportreader fuzz_historyfolder; do \
	  mkdir -p fuzz/corpus/$$t; $(FUZZ_BUILD)/$$t -runs=0 fuzz/corpus/$$t fuzz/seeds/$$t || exit 1; done

$(FUZZ_BUILD)/build.ninja: | deps
	cmake -S fuzz -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ $(CMAKE_FLAGS)

# Builds the core for 64- and 32-bit Windows and runs its tests: see tools/test-windows.
test-windows: deps-windows
	@WIN64_BUILD='$(WIN64_BUILD)' WIN32_BUILD='$(WIN32_BUILD)' JOBS='$(JOBS)' CMAKE_FLAGS='$(CMAKE_FLAGS)' \
	  GTEST_SOURCES='$(GTEST_SOURCES)' tools/test-windows

# Fails on any source that differs from .clang-format (installs clang-format when it is missing).
check-format:
	tools/check-format

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; LD_LIBRARY_PATH=$(CURDIR)/$(BUILD)/sim $$b || exit 1; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WIN64_BUILD) $(WIN32_BUILD) $(WIN32_BUILD)-stdcall
